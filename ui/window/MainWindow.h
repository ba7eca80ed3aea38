#pragma once

#include <QMainWindow>

class FieldBinder;
class Guard;
struct InfoWindows;
class InsertScreen;
class LanguageStore;
class MainPanel;
class NameListScreen;
class QAction;
class QCheckBox;
class Catalogue;
class RecordCursor;
class RecordView;
class Screen;
class ViewScreen;

// The main window: the menu, the main panel, the four screens reached from it and the way
// between them. Works on stores opened before it is built and closed after it is gone, kept in
// the folder that counts as the executable's; runs its handlers through `guard`, which also tells
// the language it speaks and the desktop it speaks through.
class TForm1 final : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm1)

public:
    TForm1(Catalogue& catalogue, RecordView& view, RecordCursor& cursor, LanguageStore& language,
           Guard& guard, const QString& exeDir, QWidget* parent = nullptr);
    ~TForm1() override;

    // The creation steps, before the window is first shown: the mirror takes up the language
    // the store was opened with, then FormCreate runs (a failure is shown in the error box).
    void start();
    // The information windows the "?" menu shows; they live as long as the application.
    void setInfoWindows(InfoWindows* windows) { m_info = windows; }
    // The language the window speaks now (the hidden check box mirrors it).
    bool english() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildMenu();
    void connectScreens();
    void followLanguage(bool english);
    void applyStartUpCaptions();

    void FormCreate();
    void Label6Click();
    void Label8Click();
    void Label9Click();
    void Label11Click();
    void Button9Click();
    void Button11Click();
    void Button14Click();
    void Button10Click();
    void Label16Click();
    void Close1Click();
    void Italiano1Click();
    void Inglese1Click();
    void switchLanguage(bool english);
    void DBCheckBox1Click();
    void Help1Click();
    void Authr1Click();
    void Fascicolarioinfo1Click();

    void enterScreen(Screen* screen);
    void leaveScreen(Screen* screen);
    void editRecord();
    void backToView();
    bool finishPendingRecord();

    Catalogue& m_catalogue;
    LanguageStore& ClientDataSet2;
    QString m_exeDir;
    Guard& m_guard;
    InfoWindows* m_info = nullptr;
    bool m_shown = false;
    bool m_toldLanguageNotRemembered = false;
    FieldBinder* DataSource1;
    QCheckBox* DBCheckBox1;
    QAction* Italiano1;
    QAction* Inglese1;
    MainPanel* GroupBox2;
    NameListScreen* FrmInsCat;
    NameListScreen* FrmIndDest;
    InsertScreen* FrmIns;
    ViewScreen* GroupBox1;
};
