#include "ui/exchange/CsvExchange.h"

#include "data/AppError.h"
#include "data/Progress.h"
#include "data/exchange/CsvExport.h"
#include "data/exchange/CsvImport.h"
#include "data/find/RecordView.h"
#include "data/lists/NameListModel.h"
#include "data/records/Catalogue.h"
#include "platform/desktop/Desktop.h"
#include "ui/screen/Guard.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>
#include <utility>

namespace {

// Progress windows count in thousandths of the work.
constexpr int Scale = 1000;
// About how long storing a record takes, with room for a slower machine or disk than the one it
// was measured on (about 2 µs there, with the commit).
constexpr qint64 StoreMicrosPerRecord = 5;

int scaled(qint64 done, qint64 total)
{
    return total > 0 ? int(done * Scale / total) : 0;
}

// The progress of work that takes the user's clicks as it goes, Cancel among them.
Progress withCancel(ProgressWindow& window)
{
    return [&window](qint64 done, qint64 total) {
        window.setValue(scaled(done, total));
        window.processEvents();
        return !window.wasCanceled();
    };
}

// The progress of work inside a transaction: the bar moves, and nothing else runs (no event, so
// no other change, can come in while the transaction is open).
Progress withoutEvents(ProgressWindow& window)
{
    return [&window](qint64 done, qint64 total) {
        window.setValue(scaled(done, total));
        return true;
    };
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

CsvExchange::CsvExchange(Catalogue& catalogue, RecordView& view, const Guard& guard,
                         NameListModel& categories, NameListModel& addressees, QWidget* window)
    : QObject(window), m_catalogue(catalogue), m_view(view), m_guard(guard),
      m_desktop(guard.desktop()), m_categories(categories), m_addressees(addressees),
      m_window(window)
{
    setObjectName(QStringLiteral("CsvExchange"));
}

bool CsvExchange::english() const
{
    return m_guard.english();
}

void CsvExchange::exportRecords()
{
    start(&CsvExchange::exportFlow);
}

void CsvExchange::importRecords()
{
    start(&CsvExchange::importFlow);
}

void CsvExchange::start(void (CsvExchange::*flow)())
{
    if (std::exchange(m_busy, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this, flow] {
            m_guard.run([this, flow] { (this->*flow)(); });
            m_busy = false;
        },
        Qt::QueuedConnection);
}

QString CsvExchange::startName(const QString& last) const
{
    if (!last.isEmpty())
        return last;
    const QString folder = m_catalogue.fileName().isEmpty()
                               ? QDir::currentPath()
                               : QFileInfo(m_catalogue.fileName()).absolutePath();
    return native(QDir(folder).filePath(QStringLiteral("Fascicolario.csv")));
}

// ---- export ----

void CsvExchange::exportFlow()
{
    // the records the newest find text gives, not those of a search overtaken by it
    m_view.waitForFind();
    // never the last file imported: Return would then offer to write over it
    const std::optional<QString> path =
        m_desktop.saveFileName(m_window, startName(m_lastExport), text(Messages::Id::CsvFilters));
    if (!path)
        return;
    m_lastExport = *path;
    CsvExport::Result result;
    {
        const std::unique_ptr<ProgressWindow> window =
            progressWindow(Messages::Id::CsvExporting, Messages::Id::CsvCancel);
        result = CsvExport::write(m_view, *path, withCancel(*window));
    }
    if (result.status == CsvExport::Status::Failed)
        throw AppError(text(Messages::Id::CannotWriteFile).arg(native(*path), result.reason));
}

// ---- import ----

namespace {

// The reason given for a record the rules refuse, after its line.
Messages::Id brokenRuleText(RecordRules::Broken broken)
{
    using B = RecordRules::Broken;
    using M = Messages::Id;
    switch (broken) {
    case B::ControlInCategory:
        return M::CsvControlInCategory;
    case B::ControlInAddressee:
        return M::CsvControlInAddressee;
    case B::ControlInSubject:
        return M::CsvControlInSubject;
    case B::ControlInFile:
        return M::CsvControlInFile;
    case B::NoCategory:
        return M::CsvEmptyCategory;
    case B::NoAddressee:
        return M::CsvEmptyAddressee;
    case B::NoFile:
        return M::CsvEmptyFile;
    case B::NoteTooLong:
    case B::Nothing: // never the reason of a failure
        break;
    }
    return M::CsvNoteTooLong;
}

QString reasonFor(const CsvImport::Error& e, bool english)
{
    using P = CsvImport::Problem;
    using M = Messages::Id;
    const auto t = [english](M id) { return Messages::text(id, english); };
    switch (e.problem) {
    case P::None:
    case P::CannotRead:
    case P::IsFolder:
    case P::NotAFile:
    case P::TooLarge:
        break;
    case P::NoHeader:
        return t(M::CsvNoHeader);
    case P::UnknownColumn: {
        QStringList known;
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
        return t(M::CsvValueCount).arg(e.found).arg(e.expected);
    case P::BrokenRule:
        return t(brokenRuleText(e.broken));
    }
    return e.detail;
}

// Megabytes (MiB), rounded up: a file just over the limit does not read as the limit.
QString megabytes(qint64 bytes)
{
    constexpr qint64 MiB = qint64(1) << 20;
    return QString::number((bytes + MiB - 1) / MiB);
}

// What the user is told of a file that could not be imported.
QString failureText(const CsvImport::Error& e, const QString& path, bool english)
{
    using P = CsvImport::Problem;
    using M = Messages::Id;
    const auto t = [english](M id) { return Messages::text(id, english); };
    switch (e.problem) {
    case P::CannotRead:
        return t(M::CannotReadFile).arg(native(path), e.detail);
    case P::IsFolder:
        return t(M::CsvNotImported).arg(native(path), t(M::CsvIsFolder));
    case P::NotAFile:
        return t(M::CsvNotImported).arg(native(path), t(M::CsvNotAFile));
    case P::TooLarge:
        return t(M::CsvNotImported)
            .arg(native(path),
                 t(M::CsvTooLarge).arg(megabytes(e.size), megabytes(CsvImport::MaxFileBytes)));
    default:
        return t(M::CsvBadLine).arg(native(path), QString::number(e.line), reasonFor(e, english));
    }
}

} // namespace

void CsvExchange::importFlow()
{
    const std::optional<QString> path = m_desktop.openFileName(
        m_window, startName(m_lastImport.isEmpty() ? m_lastExport : m_lastImport),
        text(Messages::Id::CsvFilters));
    if (!path)
        return;
    m_lastImport = *path;
    CsvImport file;
    CsvImport::Status status;
    {
        const std::unique_ptr<ProgressWindow> window =
            progressWindow(Messages::Id::CsvReading, Messages::Id::CsvCancel);
        status = file.read(*path, withCancel(*window));
    }
    if (status == CsvImport::Status::Cancelled)
        return;
    if (status == CsvImport::Status::Failed)
        throw AppError(failureText(file.error(), *path, english()));
    if (file.records().empty()) {
        m_desktop.message(text(Messages::Id::CsvNoRecords).arg(native(*path)));
        return;
    }

    // A name the list holds in another case takes the list's spelling; a new one is capitalised
    // as a typed one is, in the list and in the records alike.
    file.respell(Field::Categoria, m_categories.spellings(file.distinct(Field::Categoria)));
    file.respell(Field::Destinatario, m_addressees.spellings(file.distinct(Field::Destinatario)));
    const QStringList categories = m_categories.missing(file.distinct(Field::Categoria));
    const QStringList addressees = m_addressees.missing(file.distinct(Field::Destinatario));
    QString question = text(Messages::Id::CsvAddRecords)
                           .arg(QString::number(file.records().size()), native(*path));
    if (!categories.isEmpty() || !addressees.isEmpty())
        question += u'\n' + text(Messages::Id::CsvAddNames)
                                .arg(Messages::counted(Messages::Id::CountCategories,
                                                       categories.size(), english()),
                                     Messages::counted(Messages::Id::CountAddressees,
                                                       addressees.size(), english()));
    question += u'\n' + text(Messages::Id::CsvProceed);
    if (!m_desktop.confirm(question))
        return;
    if (storeRecords(file))
        addNames(categories, addressees);
}

std::unique_ptr<ProgressWindow> CsvExchange::progressWindow(Messages::Id label,
                                                            std::optional<Messages::Id> cancel)
{
    return m_desktop.progress(m_window,
                              {QStringLiteral("CsvProgress"), text(label),
                               cancel ? text(*cancel) : QString(), Scale, m_progressDelayMs});
}

// The records go into the file in one transaction, and no event is handled while it is open:
// another change coming in then would join it, and the undoing of a failed one would undo the
// records too. So storing cannot be cancelled (it has no event to see the click), and as its
// window could neither come up nor be drawn meanwhile, it is put up first when the records are
// enough to take a while.
bool CsvExchange::storeRecords(const CsvImport& file)
{
    const qint64 records = qint64(file.records().size());
    if (records * StoreMicrosPerRecord < qint64(m_progressDelayMs) * 1000)
        return m_catalogue.addRecords(file.records());
    const std::unique_ptr<ProgressWindow> window = progressWindow(Messages::Id::CsvStoring, {});
    window->showNow();
    return m_catalogue.addRecords(file.records(), withoutEvents(*window));
}

// The names go into the lists only once the records are in the catalogue: a list never offers
// names for records that a failure or Cancel kept out, and nothing has to be taken back. A list
// that cannot be written then leaves the records where they are, and the error names its file.
void CsvExchange::addNames(const QStringList& categories, const QStringList& addressees)
{
    QStringList failures;
    const auto add = [this, &failures](NameListModel& list, const QStringList& names) {
        try {
            list.addAll(names);
        } catch (const AppError& e) {
            failures << e.text(english());
        }
    };
    add(m_categories, categories);
    add(m_addressees, addressees);
    if (!failures.isEmpty())
        throw AppError(text(Messages::Id::CsvNamesNotAdded).arg(failures.join(u'\n')));
}
