/*
 * A top-level window beside the main one that previews a single file. It holds a stack of a
 * message, a PdfView, a scrolled image, a read-only text and a facts page, and the loader's
 * signals pick which one shows. showFile only records the path while the window is hidden; open()
 * places the window the first time, shows it and loads. A change of language redoes the title, the
 * fact labels, the message last said and the facts shown. Closing the window stops the loader, and
 * the next open reads the file again.
 */
#include "ui/preview/PreviewWindow.h"

#include "data/store/Language.h"
#include "ui/common/Widgets.h"
#include "ui/preview/PdfView.h"
#include "ui/screen/Guard.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFormLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

using Id = Messages::Id;

// The facts shown of a file that is not previewed, each a row: its name's message and the
// value's object name.
struct FactRow {
    // The message that names the row.
    Id label;
    // The value label's object name, which showFacts looks up.
    const char* name;
};
// Its order is the order of the form's rows: retranslate finds a row's label message by the row's
// index here.
constexpr FactRow FactRows[] = {{Id::PreviewName, "FactName"},
                                {Id::PreviewFolder, "FactFolder"},
                                {Id::PreviewSize, "FactSize"},
                                {Id::PreviewModified, "FactModified"},
                                {Id::PreviewType, "FactType"}};

// The icon of a type, from the desktop's theme: known from the type's name alone, never by
// looking at the file.
QIcon iconOf(const QMimeType& type, bool folder)
{
    // The fallback runs from the type's own icon to its generic one, then to the provider's plain
    // folder or file icon.
    const QFileIconProvider provider;
    const QIcon fallback =
        provider.icon(folder ? QFileIconProvider::Folder : QFileIconProvider::File);
    return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(), fallback));
}

QLocale localeOf(bool english)
{
    // English means US English; anything else means Italian for Italy.
    return QLocale(english ? QLocale::English : QLocale::Italian,
                   english ? QLocale::UnitedStates : QLocale::Italy);
}

} // namespace

PreviewWindow::PreviewWindow(const Guard& guard, int deadlineMs, QWidget* parent)
    : QWidget(parent, Qt::Window), m_guard(guard), m_loader(new PreviewLoader(deadlineMs, this))
{
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowIcon(appIcon());
    // Built before connectLoader, which connects to m_pdf.
    build();
    connectLoader();
    // it shows without taking the keys from the grid, whose arrows it follows
    setAttribute(Qt::WA_ShowWithoutActivating);
    connect(&m_guard.language(), &Language::changed, this, &PreviewWindow::retranslate);
    // Fills the fact labels and the title for the first time.
    retranslate();
}

void PreviewWindow::build()
{
    m_pages = new QStackedWidget(this);
    m_message = new QLabel(m_pages);
    m_message->setObjectName(QStringLiteral("PreviewMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setMargin(16);
    m_pdf = new PdfView(m_pages);
    m_imageArea = new QScrollArea(m_pages);
    m_imageArea->setObjectName(QStringLiteral("PreviewImage"));
    m_imageArea->setAlignment(Qt::AlignCenter);
    // Made without a parent; setWidget gives it the scroll area as one.
    m_imageLabel = new QLabel;
    m_imageLabel->setObjectName(QStringLiteral("PreviewPicture"));
    m_imageArea->setWidget(m_imageLabel);
    // The label fills the area, so its alignment centres a smaller image.
    m_imageArea->setWidgetResizable(true);
    m_imageLabel->setAlignment(Qt::AlignCenter);
    m_text = new QPlainTextEdit(m_pages);
    m_text->setObjectName(QStringLiteral("PreviewText"));
    m_text->setReadOnly(true);
    m_factsPage = new QWidget(m_pages);
    m_factsPage->setObjectName(QStringLiteral("PreviewFacts"));
    auto* factsLayout = new QVBoxLayout(m_factsPage);
    m_icon = new QLabel(m_factsPage);
    m_icon->setObjectName(QStringLiteral("FactIcon"));
    m_icon->setAlignment(Qt::AlignCenter);
    factsLayout->addWidget(m_icon);
    m_factsForm = new QFormLayout;
    for (const FactRow& row : FactRows) {
        auto* value = new QLabel(m_factsPage);
        value->setObjectName(QString::fromLatin1(row.name));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setWordWrap(true);
        // The name label starts empty; retranslate sets its text.
        m_factsForm->addRow(new QLabel(m_factsPage), value);
    }
    factsLayout->addLayout(m_factsForm);
    factsLayout->addStretch();
    // The order in the stack does not matter: each page is chosen with setCurrentWidget.
    for (QWidget* page :
         {static_cast<QWidget*>(m_message), static_cast<QWidget*>(m_pdf),
          static_cast<QWidget*>(m_imageArea), static_cast<QWidget*>(m_text), m_factsPage})
        m_pages->addWidget(page);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);
}

void PreviewWindow::connectLoader()
{
    connect(m_loader, &PreviewLoader::pdfOpened, this, [this](const QList<QSizeF>& sizes) {
        m_pdf->setPages(sizes);
        m_pages->setCurrentWidget(m_pdf);
    });
    connect(m_loader, &PreviewLoader::pageDrawn, this,
            [this](int page, const PdfRenderer::Page& drawn) {
                // Worked out before setPage: only the first drawing of page 0 counts, once for
                // each document.
                const bool first = m_pdf->pageImage(page).isNull() && page == 0;
                m_pdf->setPage(page, drawn);
                if (first) {
                    emit firstPageShown();
                    m_pdf->redrawAll(); // asks for the other pages in sight
                }
            });
    connect(m_pdf, &PdfView::pagesWanted, this,
            [this](const QList<int>& pages) { m_loader->drawPages(pages, m_pdf->pageWidth()); });
    connect(m_loader, &PreviewLoader::imageRead, this, [this](const QImage& image) {
        // The decoded image is kept so that a resize can scale it again.
        m_image = image;
        m_pages->setCurrentWidget(m_imageArea);
        showImage();
    });
    connect(m_loader, &PreviewLoader::textRead, this, &PreviewWindow::showText);
    connect(m_loader, &PreviewLoader::textMarked, this, &PreviewWindow::markText);
    connect(m_loader, &PreviewLoader::factsRead, this, &PreviewWindow::showFacts);
    connect(m_loader, &PreviewLoader::missing, this, [this] { say(Id::FileNotFound); });
    connect(m_loader, &PreviewLoader::unreadable, this,
            [this](const QString& reason) { say(Id::CannotReadFile, reason); });
    connect(m_loader, &PreviewLoader::notAnswering, this, [this](const QByteArray& path) {
        say(Id::DriveNotAnswering, QDir::toNativeSeparators(QFile::decodeName(path)));
    });
}

void PreviewWindow::open(QWidget* main)
{
    // Placed only on the first open; after that, the window stays where the user put it.
    if (!std::exchange(m_placed, true)) {
        const QRect beside = main->frameGeometry();
        // For example, a main window 1200 wide makes this one 600 wide and as tall as the main
        // window, with its left edge one pixel right of the main window's.
        resize(std::max(420, beside.width() / 2), main->height());
        QRect place(beside.topRight() + QPoint(1, 0), frameGeometry().size());
        if (const QScreen* screen = main->screen()) {
            const QRect free = screen->availableGeometry();
            // If it does not fit on the screen to the right, it goes to the left. If it does not
            // fit there either, it goes to the screen's top-right corner, over the main window.
            if (!free.contains(place)) // on the left, else over the main window's right side
                place.moveRight(beside.left() - 1);
            if (!free.contains(place))
                place.moveTopRight(free.topRight());
        }
        move(place.topLeft());
    }
    m_loaded = false; // read again: it may have changed since
    show();
    raise();
    main->activateWindow(); // where a window system gave it the keys all the same
    load();
}

void PreviewWindow::showFile(const QByteArray& path)
{
    // The same file, already shown, is not read again, but a path that was only recorded while
    // hidden still loads.
    if (path == m_path && m_loaded)
        return;
    m_path = path;
    m_loaded = false;
    // While hidden, the path is only recorded; open() loads it.
    if (isVisible())
        load();
}

void PreviewWindow::load()
{
    m_loaded = true;
    // Id::Count means no message has been said yet, so retranslate has nothing to repeat.
    m_said = Id::Count;
    retranslate(); // the title names the file
    m_pdf->setPages({});
    m_image = {};
    m_imageLabel->clear();
    m_text->clear();
    m_message->clear();
    // The empty message shows until the loader answers.
    m_pages->setCurrentWidget(m_message);
    if (m_path.isEmpty()) {
        // No file: anything still being read or drawn is dropped.
        m_loader->stop();
        return;
    }
    // The PDF view may be hidden at an old size, so it is sized to the stack first, and pageWidth
    // matches what the pages will be drawn at.
    m_pdf->resize(m_pages->size()); // as it will be when shown
    m_loader->load(m_path, m_pdf->pageWidth(), m_findText);
}

void PreviewWindow::setFindText(const QString& findText)
{
    if (findText == m_findText)
        return;
    m_findText = findText;
    m_loader->setFindText(findText);
    // The pages already drawn stay until the view asks for them again with the new words.
    m_pdf->redrawAll();
}

void PreviewWindow::say(Messages::Id id, const QString& arg)
{
    // The id and its argument are kept so that retranslate can say them again in the new language.
    m_said = id;
    m_saidArg = arg;
    const QString said = Messages::text(id, m_guard.english());
    // A null argument means the message has no %1 to fill.
    m_message->setText(arg.isNull() ? said : said.arg(arg));
    m_pages->setCurrentWidget(m_message);
}

void PreviewWindow::showFacts(const PreviewLoader::Facts& facts)
{
    // Kept so that retranslate can show the facts again with the new locale.
    m_facts = facts;
    const QMimeType type = QMimeDatabase().mimeTypeForName(facts.mimeType);
    m_icon->setPixmap(iconOf(type, facts.folder).pixmap(64, 64));
    const QString path = QFile::decodeName(facts.path);
    const QLocale locale = localeOf(m_guard.english());
    const QFileInfo info(path); // the path's parts: nothing is looked up
    findChild<QLabel*>(QStringLiteral("FactName"))->setText(info.fileName());
    findChild<QLabel*>(QStringLiteral("FactFolder"))
        ->setText(QDir::toNativeSeparators(info.path()));
    findChild<QLabel*>(QStringLiteral("FactSize"))
        ->setText(facts.file ? locale.formattedDataSize(facts.size) : QString());
    findChild<QLabel*>(QStringLiteral("FactModified"))
        ->setText(locale.toString(facts.modified, QLocale::ShortFormat));
    findChild<QLabel*>(QStringLiteral("FactType"))
        ->setText(type.comment().isEmpty()
                      ? facts.mimeType
                      : QStringLiteral("%1 (%2)").arg(type.comment(), facts.mimeType));
    m_pages->setCurrentWidget(m_factsPage);
}

void PreviewWindow::showImage()
{
    // the stack's width: the area's own is not set yet when it has just been made current
    const int width = m_pages->contentsRect().width() - 2 * m_imageArea->frameWidth();
    QPixmap pixmap = QPixmap::fromImage(m_image.width() > width && width > 0
                                            ? m_image.scaledToWidth(width, Qt::SmoothTransformation)
                                            : m_image);
    m_imageLabel->setPixmap(pixmap);
}

void PreviewWindow::showText(const QString& text, const QList<TextMarks::Span>& marks)
{
    // The text is set before it is marked, since the cursors point into the new document.
    m_text->setPlainText(text);
    markText(marks);
    m_pages->setCurrentWidget(m_text);
}

void PreviewWindow::markText(const QList<TextMarks::Span>& marks)
{
    // Extra selections colour the words without changing the text or the user's own selection; an
    // empty list clears earlier marks.
    QList<QTextEdit::ExtraSelection> selections;
    QTextCharFormat format;
    format.setBackground(QColor(255, 200, 0, 160));
    for (const TextMarks::Span& span : marks) {
        QTextCursor cursor(m_text->document());
        // Span positions count characters from the start of the plain text.
        cursor.setPosition(int(span.start));
        cursor.setPosition(int(span.start + span.length), QTextCursor::KeepAnchor);
        selections.append({cursor, format});
    }
    m_text->setExtraSelections(selections);
}

QString PreviewWindow::text(Messages::Id id) const
{
    return Messages::text(id, m_guard.english());
}

void PreviewWindow::retranslate()
{
    const QString name = QFileInfo(QFile::decodeName(m_path)).fileName();
    setWindowTitle(name.isEmpty() ? text(Id::MenuPreview) : text(Id::PreviewTitle).arg(name));
    // Each row's index in the form is its index in FactRows.
    for (int row = 0; row < m_factsForm->rowCount(); ++row)
        qobject_cast<QLabel*>(m_factsForm->itemAt(row, QFormLayout::LabelRole)->widget())
            ->setText(text(FactRows[row].label));
    if (m_said != Id::Count)
        say(m_said, m_saidArg);
    // The facts are redone only while they are the page in sight.
    if (m_pages->currentWidget() == m_factsPage)
        showFacts(m_facts);
}

void PreviewWindow::keyPressEvent(QKeyEvent* event)
{
    // Only a bare Escape closes the window; every other key goes to QWidget.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        close();
    else
        QWidget::keyPressEvent(event);
}

void PreviewWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, such as minimising; a close or hide() is
    // not spontaneous.
    if (!event->spontaneous()) { // closed, not minimised: nothing more is read or drawn
        m_loader->stop();
        // The next open() reads the file again.
        m_loaded = false;
    }
}

void PreviewWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The image is scaled from the kept original, not from the pixmap shown, so growing the window
    // after shrinking it brings back the detail.
    if (!m_image.isNull())
        showImage();
}
