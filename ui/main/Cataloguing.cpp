// The insert screen and the category and addressee screens: cataloguing a file and keeping
// the two name lists.
#include "data/RecordStore.h"
#include "ui/common/Widgets.h"
#include "ui/main/FieldBinder.h"
#include "ui/main/NameEdit.h"
#include "ui/main/NameList.h"
#include "ui/main/Unit1.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Capitalises the selected part of an edit box, or all of it when nothing is selected.
void capitalize(NameEdit* edit)
{
    // With no selection the whole text is capitalised. With "abc def", start 4 and length 3, only
    // "def" goes through capitalized and is joined back between "abc " and the empty tail.
    const auto [start, length] = edit->selection();
    if (length == 0) {
        edit->setText(NameList::capitalized(edit->text()));
        return;
    }
    const QString text = edit->text();
    edit->setText(text.left(start) + NameList::capitalized(text.mid(start, length)) +
                  text.mid(start + length));
}

} // namespace

void TForm1::connectCataloguing()
{
    // Each click runs its handler through on(), which the other screens use for the same wiring.
    on(Label15, &CaptionLabel::clicked, &TForm1::Label15Click);
    on(Button7, &QPushButton::clicked, &TForm1::Button7Click);
    on(Button2, &QPushButton::clicked, &TForm1::Button2Click);
    on(Button3, &QPushButton::clicked, &TForm1::Button3Click);
    on(Button5, &QPushButton::clicked, &TForm1::Button5Click);
    on(Button4, &QPushButton::clicked, &TForm1::Button4Click);
    on(Button6, &QPushButton::clicked, &TForm1::Button6Click);
}

void TForm1::Label15Click()
{
    // The dialog opens at the file last chosen. Cancelling returns before anything is changed.
    const std::optional<QString> chosen = m_desktop.openFileName(this, m_lastFile);
    if (!chosen)
        return;
    m_lastFile = *chosen;
    // The path goes into the record through the data source, not only into the box.
    DataSource1->setProgramText(DBEdit5, *chosen);
}

void TForm1::Button7Click()
{
    const auto refuse = [this](QWidget* focus, Messages::Id message) {
        m_desktop.message(text(message));
        focus->setFocus();
    };
    if (DBComboBox1->currentText().isEmpty())
        return refuse(DBComboBox1, Messages::Id::CategoryBoxEmpty);
    if (DBComboBox2->currentText().isEmpty())
        return refuse(DBComboBox2, Messages::Id::AddresseeBoxEmpty);
    if (DBEdit5->text().isEmpty())
        return refuse(DBEdit5, Messages::Id::FileBoxEmpty);
    // A longer note would not fit its field; nothing is cut behind the user's back.
    if (DBMemo1->toPlainText().size() > NoteLimit)
        return refuse(DBMemo1, Messages::Id::NoteTooLong);
    // Post saves the checked record, then insert opens a new blank one for the next entry.
    ClientDataSet1->post();
    ClientDataSet1->insert();
    DBComboBox1->setFocus();
}

void TForm1::Button2Click()
{
    ClientDataSet1->cancel();
    ClientDataSet1->insert();
}

void TForm1::Button3Click()
{
    // The empty check runs on the text after it is capitalised.
    capitalize(Edit7);
    if (Edit7->text().isEmpty()) {
        m_desktop.message(text(Messages::Id::CategoryNameEmpty));
        Edit7->setFocus();
        return;
    }
    // The box is cleared only once add returns, so a name that fails to store stays there for
    // another try.
    m_categories->add(Edit7->text());
    Edit7->clear();
    Edit7->setFocus();
}

void TForm1::Button5Click()
{
    capitalize(Edit2);
    if (Edit2->text().isEmpty()) {
        m_desktop.message(text(Messages::Id::AddresseeNameEmpty));
        Edit2->setFocus();
        // An empty name still writes the list back, as the file holds it, and the box is cleared
        // in both cases.
        m_addressees->rewrite();
    } else {
        m_addressees->add(Edit2->text());
    }
    Edit2->clear();
    Edit2->setFocus();
}

void TForm1::Button4Click()
{
    // Only the name selected in the category list box is removed. With no selection the list is
    // rewritten as it stands.
    m_categories->removeSelected();
}

void TForm1::Button6Click()
{
    m_addressees->removeSelected();
}
