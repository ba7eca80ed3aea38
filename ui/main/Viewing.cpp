// The view screen: searching by first letter, and opening the current record's file.
#include "data/AppError.h"
#include "data/RecordStore.h"
#include "ui/main/Unit1.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// A filter expression for the records whose field begins with `text`.
QString startsWith(const char* field, const QString& text)
{
    QString constant = text + u'*';
    constant.replace(u'\'', QStringLiteral("''"));
    return QStringLiteral("[%1]='%2'").arg(QString::fromLatin1(field), constant);
}

// Text with blanks and control characters removed from both ends.
QString trimmedOfControls(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) <= u' ')
        ++begin;
    while (end > begin && text.at(end - 1) <= u' ')
        --end;
    return text.sliced(begin, end - begin);
}

// Auto-completion as the category search box has it: a typed text that is one of the items,
// whatever its case, selects that item, and the box keeps the text as it was typed.
void selectTypedItem(QComboBox* box)
{
    const QString typed = box->currentText();
    const int item = typed.isEmpty() ? -1 : box->findText(typed, Qt::MatchFixedString);
    if (item < 0)
        return;
    box->setCurrentIndex(item);
    box->setEditText(typed);
}

} // namespace

// A double click anywhere in the grid, its titles included, opens the current record's file.
class GridDoubleClick final : public QObject {
public:
    GridDoubleClick(TForm1* form, QObject* parent) : QObject(parent), m_form(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick) {
            m_form->openCurrentFile();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TForm1* m_form;
};

void TForm1::connectViewing()
{
    on(Button1, &QPushButton::clicked, &TForm1::Button1Click);
    on(Button13, &QPushButton::clicked, &TForm1::Button13Click);
    const auto searchOn = [this](QComboBox* box, void (TForm1::*handler)(), bool autoComplete) {
        QLineEdit* text = box->lineEdit();
        // An editable combo box takes the end of an edit (Return, the focus going to another
        // control, the window losing activation to a message box, its list opening) for a pick
        // of the item with that text, selects it and reports it as activated. Only a real pick
        // or an edit searches here, so the box loses that reaction; `activated` is then left
        // to picks from the list, the arrow keys and the wheel.
        disconnect(text, &QLineEdit::editingFinished, box, nullptr);
        disconnect(text, &QLineEdit::returnPressed, box, nullptr);
        on(box, &QComboBox::activated, handler);
        if (autoComplete)
            connect(text, &QLineEdit::textEdited, this, [box] { selectTypedItem(box); });
        on(text, &QLineEdit::textEdited, handler);
    };
    searchOn(ComboBox1, &TForm1::ComboBox1Change, true);
    searchOn(ComboBox2, &TForm1::Label10Click, false);
    auto* doubleClick = new GridDoubleClick(this, DBGrid1);
    for (QWidget* w : {DBGrid1->viewport(), DBGrid1->horizontalHeader()->viewport(),
                       DBGrid1->verticalHeader()->viewport()})
        w->installEventFilter(doubleClick);
}

void TForm1::openCurrentFile()
{
    runGuarded(m_desktop, [this] { Button13Click(); });
}

void TForm1::search(QComboBox* box, const char* field)
{
    const QString typed = box->currentText();
    ClientDataSet1->setFiltered(true);
    ClientDataSet1->setFilter(startsWith(field, typed));
    if (ClientDataSet1->count() == 0) {
        m_desktop.errorMessage(typed + text(Messages::Id::NotFound));
        ClientDataSet1->setFiltered(false);
    }
    if (box->currentIndex() >= 0) {
        box->setCurrentIndex(-1);
        box->clearEditText();
    }
}

void TForm1::ComboBox1Change()
{
    search(ComboBox1, "Categoria");
}

void TForm1::Label10Click()
{
    search(ComboBox2, "Destinatario");
}

void TForm1::Button1Click()
{
    ClientDataSet1->setFiltered(false);
}

void TForm1::Button13Click()
{
    if (trimmedOfControls(DBEdit6->text()).isEmpty()) {
        m_desktop.message(text(Messages::Id::NoFile));
        return;
    }
    // The path goes to the opener as it stands, as one file name: nothing in it is run. A
    // relative one (only a file from another program holds one) is taken from the catalogue's
    // folder, which travels with it, not from wherever the program was started.
    QString path = DBEdit6->text();
    if (QDir::isRelativePath(path))
        path = QDir(m_exeDir).filePath(path);
    if (!m_desktop.openPath(path))
        throw AppError(text(Messages::Id::FileNotOpened));
}
