/*
 * The screen for entering a new record or editing a stored one. Five controls are bound to the
 * record's fields through FieldBinder. The file is chosen through the file dialog, the link label,
 * or by dropping it on the screen or its edit boxes. Save checks the shown values with
 * RecordRules, then posts through RecordCursor and either closes an edit (editClosed) or starts
 * the next new record. Cancel does the same after discarding. enter() starts a new record only
 * when none is pending, and leave() cancels only an edit.
 */
#include "ui/insert/InsertScreen.h"

#include "data/records/RecordCursor.h"
#include "data/records/RecordRules.h"
#include "platform/system/LocalPath.h"
#include "ui/common/Widgets.h"
#include "ui/screen/Controls.h"
#include "ui/screen/FieldBinder.h"

#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Controls;

namespace {

// A selector that offers only its items; a blank one until its name list is loaded.
QComboBox* chooseOnly(QWidget* parent, const char* name, QRect bounds)
{
    auto* box = makeChild<QComboBox>(parent, name, bounds);
    box->addItem(QString());
    // Adding a blank item and then clearing the current index leaves the box showing nothing
    // selected.
    box->setCurrentIndex(-1);
    return box;
}

} // namespace

InsertScreen::InsertScreen(RecordCursor& cursor, FieldBinder& binder, const Guard& guard,
                           QWidget* parent)
    : Screen("FrmIns", {8, -1, 554, 391}, PanelPlace, QString(), CaptionTable::Group::InsertScreen,
             guard, parent),
      m_cursor(cursor), m_binder(binder)
{
    DBComboBox1 = chooseOnly(this, "DBComboBox1", {100, 39, 374, 19});
    DBComboBox2 = chooseOnly(this, "DBComboBox2", {100, 66, 374, 19});
    DBEdit3 = makeChild<QLineEdit>(this, "DBEdit3", {100, 93, 374, 21});
    // Typing in the subject box is capped at the width RecordRules gives Oggetto.
    DBEdit3->setMaxLength(RecordRules::width(Field::Oggetto));
    DBMemo1 = memo(this, "DBMemo1", {100, 136, 374, 148}, false);
    Button7 = button(this, "Button7", "&Save", {100, 350, 75, 21});
    Button14 = button(this, "Button14", "&Main Menu", {357, 350, 119, 21});
    Button2 = button(this, "Button2", "&Cancel", {181, 350, 75, 21});
    DBEdit5 = readOnlyEdit(this, "DBEdit5", {100, 292, 374, 21});
    label(this, "Label1", "Category", {3, 39});
    label(this, "Label2", "Addresse", {3, 69});
    label(this, "Label3", "Subject", {3, 88});
    label(this, "Label4", "Note", {3, 134});
    Label15 = label(this, "Label15", "Select a &File", {3, 292});
    makeLink(Label15, 0, false, true);
    Label15->setToolTip(QStringLiteral("Click here to select a file"));
    // The file box comes last in the tab order, after the three buttons.
    chainTabOrder(
        {DBComboBox1, DBComboBox2, DBEdit3, DBMemo1, Button7, Button14, Button2, DBEdit5});
    // Shown while a stored record is being edited, in the free space above the buttons.
    CaptionLabel* EditLabel = label(this, "EditLabel", "Editing a record", {100, 325});
    QFont bold = EditLabel->font();
    bold.setBold(true);
    EditLabel->setFont(bold);
    EditLabel->hide();
    // Each currentChanged re-reads isEditing, so the label is shown only while a stored record is
    // edited.
    connect(&m_cursor, &RecordCursor::currentChanged, EditLabel,
            [this, EditLabel] { EditLabel->setVisible(m_cursor.isEditing()); });

    setAcceptDrops(true);
    // The edit boxes would take a dropped file's address as text.
    for (QWidget* w : std::initializer_list<QWidget*>{DBEdit3, DBMemo1, DBEdit5})
        w->installEventFilter(this);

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
    // Any field other than Destinatario gives DBComboBox1.
    return f == Field::Destinatario ? DBComboBox2 : DBComboBox1;
}

void InsertScreen::enter()
{
    // A pending record, such as an edit or one the file refused, is shown again rather than
    // replaced.
    if (!m_cursor.isPending())
        m_cursor.insert();
    DBComboBox1->setFocus();
}

void InsertScreen::leave()
{
    // A new pending record is kept, for finishPending() to store later.
    if (!m_cursor.isEditing())
        return;
    m_cursor.cancel();
    emit editAbandoned();
}

bool InsertScreen::editCurrent()
{
    // An edit is refused while a record is pending, so the pending one is not overwritten.
    if (!m_cursor.hasCurrent() || m_cursor.isPending())
        return false;
    m_cursor.edit();
    return true;
}

bool InsertScreen::finishPending()
{
    bool finished = false;
    // finished turns true only once finishPending() has returned. If the call leaves the lambda
    // early, the result stays false.
    guard().run([&] {
        m_cursor.finishPending();
        finished = true;
    });
    return finished;
}

void InsertScreen::Label15Click()
{
    // The dialog starts at the last file chosen. No choice leaves the file box unchanged.
    const std::optional<QString> chosen = desktop().openFileName(window(), m_lastFile);
    if (!chosen)
        return;
    // A name LocalPath cannot keep is reported and not stored.
    if (!LocalPath::canBeKept(*chosen))
        return refuseName(*chosen);
    chooseFile(*chosen);
}

// A file whose name is not text: the catalogue would keep another name, which names no file.
void InsertScreen::refuseName(const QString& path)
{
    desktop().message(text(Messages::Id::NameNotText).arg(QDir::toNativeSeparators(path)));
}

void InsertScreen::chooseFile(const QString& path)
{
    m_lastFile = path;
    // The path reaches the bound file box through the binder.
    m_binder.setProgramText(DBEdit5, path);
}

void InsertScreen::dragEnterEvent(QDragEnterEvent* event)
{
    // Text drags are accepted here too. dropped() then refuses anything that is not exactly one
    // local file URL.
    if (event->mimeData()->hasUrls() || event->mimeData()->hasText())
        event->acceptProposedAction();
}

void InsertScreen::dropEvent(QDropEvent* event)
{
    event->acceptProposedAction();
    guard().run([&] { dropped(event->mimeData()); });
}

bool InsertScreen::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        // QDragEnterEvent and QDragMoveEvent both derive from QDropEvent, so the cast holds for
        // all three types.
        auto* drop = static_cast<QDropEvent*>(event);
        // Plain text without URLs falls through to the edit box's own handling, so dragging text
        // into a box still inserts it.
        if (!drop->mimeData()->hasUrls())
            break;
        drop->acceptProposedAction();
        if (event->type() == QEvent::Drop)
            guard().run([&] { dropped(drop->mimeData()); });
        // Returning true keeps the edit box from inserting the URL as text.
        return true;
    }
    default:
        break;
    }
    return Screen::eventFilter(watched, event);
}

void InsertScreen::dropped(const QMimeData* data)
{
    const QList<QUrl> urls = data->urls();
    // Two files dragged together, a web link or an empty local path all get the DropOneFile
    // message.
    if (urls.size() != 1 || !urls.constFirst().isLocalFile() ||
        urls.constFirst().toLocalFile().isEmpty()) {
        desktop().message(text(Messages::Id::DropOneFile));
        return;
    }
    const QUrl& url = urls.constFirst();
    // The address carries the name's own bytes, percent-encoded; toLocalFile() would read them
    // as text, putting U+FFFD where they are not.
    const QString path = QDir::toNativeSeparators(QFileInfo(url.toLocalFile()).absoluteFilePath());
    // The fully encoded path holds only ASCII, so toLatin1 loses nothing, and decoding the percent
    // escapes restores the name's raw bytes for isText.
    if (!LocalPath::isText(
            QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1())))
        return refuseName(path);
    chooseFile(path);
}

// What is said of the first rule the record as the boxes show it breaks, and the box to correct;
// nothing when it may be stored. A note too long is refused rather than cut behind the user's back.
std::optional<InsertScreen::Refusal> InsertScreen::refusal() const
{
    using B = RecordRules::Broken;
    using M = Messages::Id;
    // The record is built from what the boxes show, in field order: category, addressee, subject,
    // note, file.
    const Record shown{DBComboBox1->currentText(), DBComboBox2->currentText(), DBEdit3->text(),
                       DBMemo1->toPlainText(), DBEdit5->text()};
    // Only the first broken rule is reported, judged by the rules for a typed record.
    switch (RecordRules::firstBroken(shown, RecordRules::Origin::Typed)) {
    case B::NoCategory:
        return Refusal{DBComboBox1, M::CategoryBoxEmpty};
    case B::NoAddressee:
        return Refusal{DBComboBox2, M::AddresseeBoxEmpty};
    case B::NoFile:
        return Refusal{DBEdit5, M::FileBoxEmpty};
    case B::NoteTooLong:
        return Refusal{DBMemo1, M::NoteTooLong};
    case B::ControlInCategory: // not a rule of a typed record
    case B::ControlInAddressee:
    case B::ControlInSubject:
    case B::ControlInFile:
    case B::Nothing:
        break;
    }
    return std::nullopt;
}

void InsertScreen::Button7Click()
{
    // The message is shown, then focus goes to the box to correct.
    if (const std::optional<Refusal> r = refusal()) {
        desktop().message(text(r->message));
        r->focus->setFocus();
        return;
    }
    // This is read before post(), so the branch follows the state in which the record was saved.
    const bool editing = m_cursor.isEditing();
    m_cursor.post();
    if (editing) {
        emit editClosed();
        return;
    }
    // After a new record is saved, a blank one starts at once with focus on the category.
    m_cursor.insert();
    DBComboBox1->setFocus();
}

void InsertScreen::Button2Click()
{
    const bool editing = m_cursor.isEditing();
    m_cursor.cancel();
    if (editing) {
        emit editClosed();
        return;
    }
    // Cancelling a new record starts a fresh one; the focus is left where it is.
    m_cursor.insert();
}
