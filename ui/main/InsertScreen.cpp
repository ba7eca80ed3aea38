/*
 * Builds the insert screen, where one record is entered field by field. Each control is bound to
 * its field through the shared FieldBinder, which moves values between the controls and the
 * store's current record. The two selectors start blank and are handed out through selector() so
 * the name lists can fill them. Save checks the boxes in a fixed order, then posts the record and
 * opens a new one. Cancel drops the edits and also opens a new one, so the store is left on a
 * fresh blank record after either.
 */
#include "ui/main/InsertScreen.h"

#include "data/RecordStore.h"
#include "ui/common/Widgets.h"
#include "ui/main/Controls.h"
#include "ui/main/FieldBinder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Controls;

namespace {

// A selector that offers only its items; a blank one until its name list is loaded.
QComboBox* chooseOnly(QWidget* parent, const char* name, QRect bounds)
{
    auto* box = makeChild<QComboBox>(parent, name, bounds);
    // The blank item exists but none is current, so currentText is empty and Save refuses the box
    // until a name is picked.
    box->addItem(QString());
    box->setCurrentIndex(-1);
    return box;
}

} // namespace

InsertScreen::InsertScreen(RecordStore& store, FieldBinder& binder, Desktop& desktop,
                           Language english, QWidget* parent)
    : Screen("FrmIns", {8, -1, 554, 391}, QString(), desktop, std::move(english), parent),
      m_store(store), m_binder(binder)
{
    DBComboBox1 = chooseOnly(this, "DBComboBox1", {100, 39, 374, 19});
    DBComboBox2 = chooseOnly(this, "DBComboBox2", {100, 66, 374, 19});
    DBEdit3 = makeChild<QLineEdit>(this, "DBEdit3", {100, 93, 374, 21});
    // The box accepts no more characters than the stored field is wide.
    DBEdit3->setMaxLength(fieldInfo(Field::Oggetto).width);
    DBMemo1 = memo(this, "DBMemo1", {100, 136, 374, 148}, false);
    Button7 = button(this, "Button7", "&Save", {100, 350, 75, 21});
    Button14 = button(this, "Button14", "&Main Menu", {357, 350, 119, 21});
    Button2 = button(this, "Button2", "&Cancel", {181, 350, 75, 21});
    // The box is read-only, so the path arrives only through Label15's file dialog.
    DBEdit5 = readOnlyEdit(this, "DBEdit5", {100, 292, 374, 21});
    label(this, "Label1", "Category", {3, 39});
    label(this, "Label2", "Addresse", {3, 69});
    label(this, "Label3", "Subject", {3, 88});
    label(this, "Label4", "Note", {3, 134});
    Label15 = label(this, "Label15", "Select a &File", {3, 292});
    makeLink(Label15, 0, false, true);
    Label15->setToolTip(QStringLiteral("Click here to select a file"));
    chainTabOrder(
        {DBComboBox1, DBComboBox2, DBEdit3, DBMemo1, Button7, Button14, Button2, DBEdit5});

    // The binder must know each control before the lists or the store show anything in it.
    m_binder.bind(DBComboBox1, Field::Categoria);
    m_binder.bind(DBComboBox2, Field::Destinatario);
    m_binder.bind(DBEdit3, Field::Oggetto);
    m_binder.bind(DBMemo1, Field::Note);
    m_binder.bind(DBEdit5, Field::File);
    connect(Button14, &QPushButton::clicked, this, &Screen::mainMenuPressed);
    on(Label15, &CaptionLabel::clicked, [this] { Label15Click(); });
    on(Button7, &QPushButton::clicked, [this] { Button7Click(); });
    on(Button2, &QPushButton::clicked, [this] { Button2Click(); });
}

QComboBox* InsertScreen::selector(Field f) const
{
    // Any field other than Destinatario gets the category box.
    return f == Field::Destinatario ? DBComboBox2 : DBComboBox1;
}

void InsertScreen::focusCategory()
{
    DBComboBox1->setFocus();
}

void InsertScreen::Label15Click()
{
    // The dialog opens at the last chosen file. Cancelling it leaves the path box untouched.
    const std::optional<QString> chosen = desktop().openFileName(window(), m_lastFile);
    if (!chosen)
        return;
    m_lastFile = *chosen;
    // The path is written through the binder, so it reaches the record and does not sit only in
    // the read-only box.
    m_binder.setProgramText(DBEdit5, *chosen);
}

void InsertScreen::Button7Click()
{
    const auto refuse = [this](QWidget* focus, Messages::Id message) {
        desktop().message(text(message));
        focus->setFocus();
    };
    // The checks run in screen order and the first failing one ends the click, with the focus
    // moved to the offending control.
    if (DBComboBox1->currentText().isEmpty())
        return refuse(DBComboBox1, Messages::Id::CategoryBoxEmpty);
    if (DBComboBox2->currentText().isEmpty())
        return refuse(DBComboBox2, Messages::Id::AddresseeBoxEmpty);
    if (DBEdit5->text().isEmpty())
        return refuse(DBEdit5, Messages::Id::FileBoxEmpty);
    // A longer note would not fit its field; nothing is cut behind the user's back.
    if (DBMemo1->toPlainText().size() > NoteMaxChars)
        return refuse(DBMemo1, Messages::Id::NoteTooLong);
    // The record is saved first, then a new blank one is opened, and the focus returns to Category
    // for the next entry.
    m_store.post();
    m_store.insert();
    DBComboBox1->setFocus();
}

void InsertScreen::Button2Click()
{
    // Insert after cancel leaves a blank record ready, just as after a save.
    m_store.cancel();
    m_store.insert();
}
