/*
 * Writes the records in view to a comma-separated file, or reads one and adds its records to the
 * catalogue. Both run inside runGuarded, so an AppError they throw ends up in the application's
 * error box. Each asks the desktop for a path and remembers it as the next starting name. Each
 * then runs its work under a ProgressWindow whose callback reports progress and carries the user's
 * Cancel back to the worker. Import names the problem of a bad file, asks for confirmation, then
 * adds the missing list names before the records and takes those names back if the records are not
 * stored.
 */
#include "ui/main/CsvExchange.h"

#include "data/AppError.h"
#include "data/CsvExport.h"
#include "data/CsvImport.h"
#include "data/RecordStore.h"
#include "platform/Desktop.h"
#include "ui/main/Guard.h"
#include "ui/main/NameList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>

namespace {

// A modal progress window that appears only when the work lasts, with a Cancel button.
class ProgressWindow final {
public:
    // The range runs from 0 to Scale. The dialog appears only if the work is still going after
    // delayMs, so short work never shows it.
    ProgressWindow(QWidget* parent, const QString& label, const QString& cancel, int delayMs)
        : m_dialog(label, cancel, 0, Scale, parent)
    {
        m_dialog.setObjectName(QStringLiteral("CsvProgress"));
        m_dialog.setWindowTitle(QCoreApplication::applicationName());
        m_dialog.setWindowModality(Qt::ApplicationModal);
        m_dialog.setMinimumDuration(delayMs);
        // With auto-reset off, reaching Scale does not reset the dialog, so wasCanceled keeps its
        // answer until the window is destroyed.
        m_dialog.setAutoReset(false);
        m_dialog.setAutoClose(false);
        m_dialog.setValue(0); // its clock starts here
    }

    // The returned function captures this, so it must be used only while this ProgressWindow
    // exists; every caller here drops it inside the window's scope.
    Progress callback()
    {
        return [this](qint64 done, qint64 total) {
            // The value is done scaled into thousandths, e.g. done 3 of total 4 gives 3 * 1000 / 4
            // = 750. A total of 0 shows 0 and never divides.
            m_dialog.setValue(total > 0 ? int(done * Scale / total) : 0);
            // once it is up, it takes the clicks (on Cancel, for one); before, nothing does
            if (m_dialog.isVisible())
                QCoreApplication::processEvents();
            // A false return asks the worker to stop.
            return !m_dialog.wasCanceled();
        };
    }

private:
    // Thousandths keep a qint64 byte or record count inside the int range the dialog takes.
    static constexpr int Scale = 1000;
    QProgressDialog m_dialog;
};

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

CsvExchange::CsvExchange(RecordStore& store, Desktop& desktop, NameList& categories,
                         NameList& addressees, Language english, QWidget* window)
    : QObject(window), m_store(store), m_desktop(desktop), m_categories(categories),
      m_addressees(addressees), m_english(std::move(english)), m_window(window)
{
    setObjectName(QStringLiteral("CsvExchange"));
}

void CsvExchange::exportRecords()
{
    runGuarded(m_desktop, [this] { exportFlow(); });
}

void CsvExchange::importRecords()
{
    runGuarded(m_desktop, [this] { importFlow(); });
}

// The last file wins. Otherwise the default name goes in the catalogue file's folder, or in the
// current folder when the store has no file name.
QString CsvExchange::startName() const
{
    if (!m_lastFile.isEmpty())
        return m_lastFile;
    const QString folder = m_store.fileName().isEmpty()
                               ? QDir::currentPath()
                               : QFileInfo(m_store.fileName()).absolutePath();
    return native(QDir(folder).filePath(QStringLiteral("Fascicolario.csv")));
}

// ---- export ----

void CsvExchange::exportFlow()
{
    // the records the newest find text gives, not those of a search overtaken by it
    m_store.waitForFind();
    const std::optional<QString> path = m_desktop.saveFileName(m_window, startName());
    if (!path)
        return;
    // The path is remembered as soon as it is chosen, even if the write then fails.
    m_lastFile = *path;
    CsvExport::Result result;
    {
        ProgressWindow progress(m_window, text(Messages::Id::CsvExporting),
                                text(Messages::Id::CsvCancel), m_progressDelayMs);
        result = CsvExport::write(m_store, *path, progress.callback());
    }
    // A cancelled or finished export returns quietly; only Failed reaches the user.
    if (result.status == CsvExport::Status::Failed)
        throw AppError(text(Messages::Id::CsvCannotWrite).arg(native(*path), result.reason));
}

// ---- import ----

namespace {

// Turns an import error into a sentence in the current language. None, CannotRead, and any field
// that matches no case fall back to the raw detail text.
QString reasonFor(const CsvImport::Error& e, bool english)
{
    using P = CsvImport::Problem;
    using M = Messages::Id;
    const auto t = [english](M id) { return Messages::text(id, english); };
    switch (e.problem) {
    case P::None:
    case P::CannotRead:
        break;
    case P::NoHeader:
        return t(M::CsvNoHeader);
    case P::UnknownColumn: {
        QStringList known;
        // The message lists every accepted column name, so the user can see what the header should
        // hold.
        for (const FieldInfo& f : Fields)
            known << QString::fromLatin1(f.name);
        return t(M::CsvUnknownColumn).arg(e.detail, known.join(QStringLiteral(", ")));
    }
    case P::RepeatedColumn:
        return t(M::CsvRepeatedColumn).arg(e.detail);
    case P::InvalidUtf8:
        return t(M::CsvInvalidUtf8);
    case P::UnclosedQuote:
        return t(M::CsvUnclosedQuote);
    case P::TextAfterQuote:
        return t(M::CsvTextAfterQuote);
    case P::QuoteInValue:
        return t(M::CsvQuoteInValue);
    case P::WrongValueCount:
        // The count found is placed first, then the count expected.
        return t(M::CsvValueCount).arg(e.found).arg(e.expected);
    case P::EmptyCategory:
        return t(M::CsvEmptyCategory);
    case P::EmptyAddressee:
        return t(M::CsvEmptyAddressee);
    case P::EmptyFile:
        return t(M::CsvEmptyFile);
    case P::NoteTooLong:
        return t(M::CsvNoteTooLong);
    case P::ControlInValue:
        switch (e.field) {
        case Field::Categoria:
            return t(M::CsvControlInCategory);
        case Field::Destinatario:
            return t(M::CsvControlInAddressee);
        case Field::Oggetto:
            return t(M::CsvControlInSubject);
        case Field::Note: // never refused for one
        case Field::File:
            return t(M::CsvControlInFile);
        }
        break;
    }
    return e.detail;
}

} // namespace

void CsvExchange::importFlow()
{
    const std::optional<QString> path = m_desktop.openFileName(m_window, startName());
    if (!path)
        return;
    m_lastFile = *path;
    CsvImport file;
    CsvImport::Status status;
    {
        ProgressWindow progress(m_window, text(Messages::Id::CsvReading),
                                text(Messages::Id::CsvCancel), m_progressDelayMs);
        status = file.read(*path, progress.callback());
    }
    // A cancelled read has changed nothing, so no message is given.
    if (status == CsvImport::Status::Cancelled)
        return;
    if (status == CsvImport::Status::Failed) {
        const CsvImport::Error& e = file.error();
        // A file that cannot be opened has no line to point at. Every other problem is reported
        // with its line number and reason.
        if (e.problem == CsvImport::Problem::CannotRead)
            throw AppError(text(Messages::Id::CsvCannotRead).arg(native(*path), e.detail));
        throw AppError(text(Messages::Id::CsvBadLine)
                           .arg(native(*path), QString::number(e.line), reasonFor(e, m_english())));
    }
    if (file.records().empty()) {
        m_desktop.message(text(Messages::Id::CsvNoRecords).arg(native(*path)));
        return;
    }

    // Only the names the lists lack are collected, so the question can count them and only they
    // are added.
    const QStringList categories = m_categories.missing(file.distinct(Field::Categoria));
    const QStringList addressees = m_addressees.missing(file.distinct(Field::Destinatario));
    QString question = text(Messages::Id::CsvAddRecords)
                           .arg(QString::number(file.records().size()), native(*path));
    if (!categories.isEmpty() || !addressees.isEmpty())
        question += u'\n' + text(Messages::Id::CsvAddNames)
                                .arg(QString::number(categories.size()),
                                     QString::number(addressees.size()));
    question += u'\n' + text(Messages::Id::CsvProceed);
    if (!m_desktop.confirm(question))
        return;

    // The lists first: whatever fails after them, no record is left without its names. Names
    // added for records that were then not stored are taken out again.
    QStringList addedCategories;
    QStringList addedAddressees;
    // Names are taken back only for a list whose addAll returned, since each list is recorded as
    // added only after that call.
    const auto takeBackNames = [&] {
        if (!addedCategories.isEmpty())
            m_categories.removeAll(addedCategories);
        if (!addedAddressees.isEmpty())
            m_addressees.removeAll(addedAddressees);
    };
    bool stored = false;
    try {
        m_categories.addAll(categories);
        addedCategories = categories;
        m_addressees.addAll(addressees);
        addedAddressees = addressees;
        ProgressWindow progress(m_window, text(Messages::Id::CsvStoring),
                                text(Messages::Id::CsvCancel), m_progressDelayMs);
        // The progress window is destroyed on the way to the handler below, before the error box
        // shows.
        stored = m_store.addRecords(file.records(), progress.callback());
    } catch (const AppError&) {
        try {
            // A failure while removing the names is swallowed, so the rethrow below carries the
            // original error.
            takeBackNames();
        } catch (const AppError&) {
            // the first failure is the one the user needs to hear of
        }
        throw;
    }
    // When the store reports the records not stored, the names added for them are removed again.
    if (!stored)
        takeBackNames();
}
