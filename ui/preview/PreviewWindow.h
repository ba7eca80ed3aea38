#pragma once

#include "i18n/Messages.h"
#include "ui/preview/PreviewLoader.h"

#include <QWidget>

class Guard;
class PdfView;
class QFormLayout;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QStackedWidget;

// A window beside the main one that shows a record's file: a PDF's pages, an image, a text file's
// beginning, the text of an office document, else what the file is (its icon, name, folder, size,
// date and type). The words of the find box are marked. It never waits for a drive: a file is read
// and drawn away from this thread (PreviewLoader), and a drive that does not answer is said so.
// Not modal; Escape closes it, and it opens again where it was left.
class PreviewWindow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreviewWindow)

public:
    // `deadlineMs`: how long a drive may give no sign of life. Texts in the language `guard`
    // tells, following its changes.
    PreviewWindow(const Guard& guard, int deadlineMs, QWidget* parent);

    // Shows the window, beside `main` the first time, where it was left afterwards, and the file
    // last given, read again.
    void open(QWidget* main);
    // The file to show (bytes, absolute; empty when the record names none). While the window is
    // hidden it is only remembered.
    void showFile(const QByteArray& path);
    void setFindText(const QString& findText);
    const PreviewLoader& loader() const { return *m_loader; }

signals:
    // A PDF's first page is on the screen.
    void firstPageShown();

protected:
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void load();
    void connectLoader();
    void say(Messages::Id id, const QString& arg = {});
    void showFacts(const PreviewLoader::Facts& facts);
    void showImage();
    void showText(const QString& text, const QList<TextMarks::Span>& marks);
    void markText(const QList<TextMarks::Span>& marks);
    void retranslate();
    QString text(Messages::Id id) const;

    const Guard& m_guard;
    PreviewLoader* m_loader;
    QByteArray m_path;
    bool m_loaded = false; // m_path is shown, or being read
    bool m_placed = false;
    QString m_findText;
    Messages::Id m_said = Messages::Id::Count; // the message shown, if any, and its value
    QString m_saidArg;
    PreviewLoader::Facts m_facts;
    QImage m_image;

    QStackedWidget* m_pages;
    QLabel* m_message;
    PdfView* m_pdf;
    QScrollArea* m_imageArea;
    QLabel* m_imageLabel;
    QPlainTextEdit* m_text;
    QWidget* m_factsPage;
    QLabel* m_icon;
    QFormLayout* m_factsForm;
};
