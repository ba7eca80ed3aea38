#include "bench/BenchChild.h"

#include "bench/BenchData.h"
#include "data/records/RecordStore.h"
#include "platform/desktop/Desktop.h"
#include "ui/window/MainWindow.h"
#include "ui/window/StoreSession.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

namespace {

// A progress window nobody sees, for work nobody cancels.
class SilentProgress final : public ProgressWindow {
public:
    void setMaximum(int) override {}
    void setValue(int) override {}
    void showNow() override {}
    void processEvents() override {}
    bool wasCanceled() const override { return false; }
    void onCanceled(std::function<void()>) override {}
};

// A desktop that answers nothing and shows nothing.
class SilentDesktop final : public Desktop {
public:
    void message(const QString&) override {}
    void errorMessage(const QString&) override {}
    void applicationError(const QString& text) override
    {
        std::fprintf(stderr, "error: %s\n", qPrintable(text));
    }
    bool confirm(const QString&) override { return false; }
    std::optional<QString> openFileName(QWidget*, const QString&, const QString&) override
    {
        return {};
    }
    std::optional<QString> folderName(QWidget*, const QString&) override { return {}; }
    std::optional<QString> saveFileName(QWidget*, const QString&, const QString&) override
    {
        return {};
    }
    bool openPath(const QByteArray&) override { return false; }
    bool openUrl(const QUrl&) override { return false; }
    void setClipboardText(const QString&) override {}
    std::unique_ptr<ProgressWindow> progress(QWidget*, const ProgressDetails&) override
    {
        return std::make_unique<SilentProgress>();
    }
};

// Opens the view screen as a click on its link does.
void showView(TForm1& form)
{
    QMetaObject::invokeMethod(form.findChild<QWidget*>(QStringLiteral("Label11")), "clicked");
}

// The view screen moving to a record with a 65000-character note and to one with a 4 MB note
// on one line (only a foreign file holds such a note), from a short one each time. Prints the
// median seconds of each move.
int measureNotes(const QString& dirPath)
{
    const QDir dir(dirPath);
    const QString path = dir.filePath(QStringLiteral("notes/Fascicolario.db"));
    dir.mkpath(QStringLiteral("notes"));
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    runSql(db, "CREATE TABLE records (Categoria TEXT, Destinatario TEXT, Oggetto TEXT, "
               "Note TEXT, File TEXT)");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO records VALUES (?, 'Rossi', 'Oggetto', ?, '/a/b.pdf')", -1,
                       &insert, nullptr);
    const QByteArray notes[] = {"short", oneLineNote(65000), oneLineNote(4 << 20)};
    for (int i = 0; i < 3; ++i) {
        const QByteArray category = QByteArray(1, char('A' + i));
        sqlite3_bind_text(insert, 1, category.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, notes[i].constData(), int(notes[i].size()), SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);

    QTemporaryDir work; // the name lists, empty
    QDir::setCurrent(work.path());
    QFile(QStringLiteral("ctg")).open(QIODevice::WriteOnly);
    QFile(QStringLiteral("dst")).open(QIODevice::WriteOnly);
    SilentDesktop desktop;
    StoreSession session(dir.filePath(QStringLiteral("notes")), desktop);
    session.open();
    RecordStore& records = session.records();
    TForm1 form(records.catalogue(), records.view(), records.cursor(), session.language(),
                session.guard(), session.exeDir());
    form.start();
    form.show();
    showView(form);
    QCoreApplication::processEvents();
    RecordStore* store = &session.records();
    const auto moveTo = [&](int row) {
        return seconds([&] {
            store->cursor().setCurrentRow(row);
            QCoreApplication::processEvents();
        });
    };
    std::vector<double> wide, tall;
    for (int i = 0; i < 5; ++i) {
        moveTo(0);
        wide.push_back(moveTo(1));
        moveTo(0);
        tall.push_back(moveTo(2));
    }
    std::printf("%.9f %.9f\n", median(wide), median(tall));
    return 0;
}

} // namespace

// Start-up work is measured in a fresh process of this program each time, as a start is: a
// loop in one process would find the memory of the previous round ready for reuse.
//   --child load PATH   prints the seconds that loading took, the resident bytes it added and
//                       the most resident bytes it added at any time (peak)
//   --child scan PATH   prints the seconds of SQLite's own sorted scan of the same file
//   --child window DIR  prints the seconds from building the main window over DIR's catalogue
//                       to the view screen showing its last record
QList<QByteArray> inChild(const QStringList& args)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                QStringList{QStringLiteral("--child")} + args);
    const bool ended = child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit;
    const QList<QByteArray> out = child.readAllStandardOutput().trimmed().split(' ');
    bool figure = false;
    out.value(0).toDouble(&figure);
    if (!ended || child.exitCode() != 0 || !figure) {
        const QString how =
            !ended ? child.errorString() : QStringLiteral("exit code %1").arg(child.exitCode());
        throw ChildFailed(QStringLiteral("the %1 child failed: %2").arg(args.value(0), how));
    }
    return out;
}

int runChild(const QString& what, const QString& where)
{
    if (what == "scan") {
        std::printf("%.9f\n", seconds([&] { sqliteSortedScan(where); }));
        return 0;
    }
    if (what == "load") {
        resetPeakResident();
        const qint64 before = residentBytes();
        RecordStore store;
        const double elapsed = seconds([&] { store.open(where); });
        std::printf("%.9f %lld %lld\n", elapsed, static_cast<long long>(residentBytes() - before),
                    static_cast<long long>(std::max<qint64>(peakResidentBytes() - before, 0)));
        return 0;
    }
    if (what == "notes")
        return measureNotes(where);
    QTemporaryDir work; // the name lists, empty
    QDir::setCurrent(work.path());
    QFile(QStringLiteral("ctg")).open(QIODevice::WriteOnly);
    QFile(QStringLiteral("dst")).open(QIODevice::WriteOnly);
    SilentDesktop desktop;
    std::unique_ptr<StoreSession> session;
    std::unique_ptr<TForm1> form;
    const double elapsed = seconds([&] {
        session = std::make_unique<StoreSession>(where, desktop);
        session->open();
        RecordStore& records = session->records();
        form = std::make_unique<TForm1>(records.catalogue(), records.view(), records.cursor(),
                                        session->language(), session->guard(), where);
        form->start();
        showView(*form);
        session->records().cursor().last();
        QCoreApplication::processEvents();
    });
    std::printf("%.9f\n", elapsed);
    form.reset();
    session.reset();
    QFile::remove(QDir(where).filePath(QStringLiteral("lng.cds")));
    return 0;
}
