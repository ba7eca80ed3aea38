// The view screen: searching by first letter, and opening the current record's file.
#include "AppError.h"
#include "RecordStore.h"
#include "Unit1.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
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

// Return in a search box does nothing: the search already ran when the text changed, and the
// combo box would otherwise take Return for a pick of the matching letter.
class IgnoreReturn final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                return event->type() == QEvent::KeyPress;
        }
        return QObject::eventFilter(watched, event);
    }
};

void TForm1::connectViewing()
{
    on(Button1, &QPushButton::clicked, &TForm1::Button1Click);
    on(Button13, &QPushButton::clicked, &TForm1::Button13Click);
    // A pick from the list or an edit of the text searches; the program's own changes to the
    // boxes do not.
    on(ComboBox1, &QComboBox::activated, &TForm1::ComboBox1Change);
    on(ComboBox1->lineEdit(), &QLineEdit::textEdited, &TForm1::ComboBox1Change);
    on(ComboBox2, &QComboBox::activated, &TForm1::Label10Click);
    on(ComboBox2->lineEdit(), &QLineEdit::textEdited, &TForm1::Label10Click);
    auto* ignoreReturn = new IgnoreReturn(this);
    for (QComboBox* box : {ComboBox1, ComboBox2}) {
        box->installEventFilter(ignoreReturn);
        box->lineEdit()->installEventFilter(ignoreReturn);
    }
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
    const QString text = box->currentText();
    ClientDataSet1->setFiltered(true);
    ClientDataSet1->setFilter(startsWith(field, text));
    if (ClientDataSet1->count() == 0) {
        m_desktop.errorMessage(text + tr2(" not found  ", "  non trovato "));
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
        m_desktop.message(tr2("No file is available", "Non sono presenti records"));
        return;
    }
    // The path goes to the opener as it stands, as one file name: nothing in it is run.
    if (!m_desktop.openPath(DBEdit6->text()))
        throw AppError(tr2("File doesn't exist or corrupted", "File inesistente o corrotto"));
}
