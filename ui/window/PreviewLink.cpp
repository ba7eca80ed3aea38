/*
 * Builds the preview window as a child of `main` and ties it to three signals: a preview request
 * from the view screen sets its find text and file and opens it, a change of current record shows
 * the new file, and a finished find updates the find text.
 */
#include "ui/window/PreviewLink.h"

#include "data/find/RecordView.h"
#include "data/records/RecordCursor.h"
#include "ui/preview/PreviewWindow.h"
#include "ui/view/DriveWait.h"
#include "ui/view/ViewScreen.h"

PreviewWindow* linkPreview(QWidget* main, ViewScreen* screen, const RecordCursor& cursor,
                           const RecordView& view, const Guard& guard)
{
    // a drive is given as long to answer as the view screen's actions give it
    auto* preview = new PreviewWindow(guard, DriveWait::DeadlineMs, main);
    // `view` is captured by reference, so it must outlive `screen`'s signal for as long as the
    // preview lives.
    QObject::connect(screen, &ViewScreen::previewRequested, preview, [=, &view] {
        preview->setFindText(view.findText());
        preview->showFile(screen->currentFile());
        preview->open(main);
    });
    QObject::connect(&cursor, &RecordCursor::currentChanged, preview,
                     [=] { preview->showFile(screen->currentFile()); });
    QObject::connect(&view, &RecordView::findFinished, preview,
                     [=, &view] { preview->setFindText(view.findText()); });
    return preview;
}
