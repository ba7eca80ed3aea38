#pragma once

#include "i18n/CaptionTable.h"
#include "i18n/Messages.h"
#include "ui/main/Guard.h"

#include <QMainWindow>
#include <QString>
#include <memory>

class CaptionLabel;
class Desktop;
class FieldBinder;
struct InfoWindows;
class LanguageStore;
class NameEdit;
class NameList;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class RecordModel;
class RecordStore;
class RecordNavigator;

// The main window: the menu, the main panel and the four screens reached from it. Works on
// stores opened before it is built and closed after it is gone, kept in the folder that counts
// as the executable's; speaks through `desktop`.
class TForm1 final : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm1)

public:
    TForm1(RecordStore& records, LanguageStore& language, const QString& exeDir, Desktop& desktop,
           QWidget* parent = nullptr);
    ~TForm1() override;

    // The creation steps, before the window is first shown: the mirror takes up the language
    // the store was opened with, then FormCreate runs (a failure is shown in the error box).
    void start();

    // The information windows the "?" menu shows; they live as long as the application.
    void setInfoWindows(InfoWindows* windows) { m_info = windows; }

    // The current language, as the hidden mirror of the language flag shows it.
    bool english() const;

    // Event handlers.
    void FormCreate();
    void Label6Click();
    void Label8Click();
    void Label9Click();
    void Label11Click();
    void Label16Click();
    void Close1Click();
    void Button9Click();
    void Button11Click();
    void Button14Click();
    void Button10Click();
    void Italiano1Click();
    void Inglese1Click();
    void DBCheckBox1Click();
    void Help1Click();
    void Authr1Click();
    void Fascicolarioinfo1Click();
    void Label15Click();
    void Button7Click();
    void Button2Click();
    void Button3Click();
    void Button5Click();
    void Button4Click();
    void Button6Click();
    void ComboBox1Change();
    void Label10Click();
    void Button1Click();
    void Button13Click();

    // Runs Button13Click guarded (for the grid's double click).
    void openCurrentFile();

protected:
    void showEvent(QShowEvent* event) override;

private:
    template <typename Signal, typename Sender>
    void on(Sender* sender, Signal signal, void (TForm1::*handler)());
    QString text(Messages::Id message) const;

    void buildMenu();
    void buildMainPanel();
    void buildCategoryScreen();
    void buildAddresseeScreen();
    void buildInsertScreen();
    void buildViewScreen();
    void connectCataloguing();
    void connectViewing();
    void search(QComboBox* box, const char* field);
    void applyCaptions(CaptionTable::Group group);
    void applyCaption(const CaptionTable::Row& row);
    void setLinksVisible(bool visible);
    void setLanguage(bool english);
    void followLanguage(bool english);

    QString m_exeDir;
    Desktop& m_desktop;
    bool m_shown = false;
    InfoWindows* m_info = nullptr;
    QString m_lastFile; // where the file dialog starts next
    static constexpr int NoteLimit = 65000;

    // stores and bindings
    RecordStore* ClientDataSet1;
    RecordModel* m_records;
    FieldBinder* DataSource1;
    LanguageStore* ClientDataSet2;
    QCheckBox* DBCheckBox1;
    std::unique_ptr<NameList> m_categories;
    std::unique_ptr<NameList> m_addressees;

    // menu
    QMenu* File1;
    QAction* Close1;
    QMenu* Lingua1;
    QAction* Italiano1;
    QAction* Inglese1;
    QMenu* N1;
    QAction* Authr1;
    QAction* Fascicolarioinfo1;
    QAction* Help1;

    // main panel
    QGroupBox* GroupBox2;
    CaptionLabel* Label6;
    CaptionLabel* Label9;
    CaptionLabel* Label8;
    CaptionLabel* Label11;
    CaptionLabel* Label16;

    // category screen
    QGroupBox* FrmInsCat;
    QPushButton* Button3;
    QListWidget* ListBox1;
    QPushButton* Button4;
    QPushButton* Button9;
    NameEdit* Edit7;

    // addressee screen
    QGroupBox* FrmIndDest;
    QPushButton* Button5;
    QPushButton* Button6;
    NameEdit* Edit2;
    QListWidget* ListBox2;
    QPushButton* Button11;

    // insert screen
    QGroupBox* FrmIns;
    QComboBox* DBComboBox1;
    QComboBox* DBComboBox2;
    QLineEdit* DBEdit3;
    QPlainTextEdit* DBMemo1;
    QPushButton* Button7;
    QPushButton* Button14;
    QPushButton* Button2;
    QLineEdit* DBEdit5;
    CaptionLabel* Label1;
    CaptionLabel* Label2;
    CaptionLabel* Label3;
    CaptionLabel* Label4;
    CaptionLabel* Label15;

    // view screen
    QGroupBox* GroupBox1;
    QTableView* DBGrid1;
    QLineEdit* DBEdit1;
    QLineEdit* DBEdit2;
    QLineEdit* DBEdit4;
    QLineEdit* DBEdit6;
    QPlainTextEdit* DBMemo2;
    RecordNavigator* DBNavigator2;
    QLineEdit* Category;
    QLineEdit* Edit3;
    QLineEdit* Edit4;
    QLineEdit* Edit5;
    QLineEdit* Edit6;
    QFrame* Panel1;
    QPushButton* Button1;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    CaptionLabel* Label12;
    CaptionLabel* Label10;
    CaptionLabel* Label18;
    QGroupBox* GroupBox3;
    QPushButton* Button13;
    QPushButton* Button10;
};

// Connects a signal to a handler that runs guarded.
template <typename Signal, typename Sender>
void TForm1::on(Sender* sender, Signal signal, void (TForm1::*handler)())
{
    connect(sender, signal, this,
            [this, handler] { runGuarded(m_desktop, [&] { (this->*handler)(); }); });
}
