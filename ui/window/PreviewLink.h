#pragma once

class Guard;
class PreviewWindow;
class QWidget;
class RecordCursor;
class RecordView;
class ViewScreen;

// Makes the preview window of `main` and ties it to the view screen: it opens when the screen
// asks for it, then follows the current record and the words of the find box.
PreviewWindow* linkPreview(QWidget* main, ViewScreen* screen, const RecordCursor& cursor,
                           const RecordView& view, const Guard& guard);
