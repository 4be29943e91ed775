// The main window: the menu, the three pages, the status bar with its hint and
// clock panels, the start of the glossary when first shown and both ways out.
#pragma once

#include "BusyCursor.h"

#include <QMainWindow>

class QAction;
class QDateTime;
class QLocale;
class QMenu;
class QTabWidget;
class QTimer;
class TAboutPage;
class TBrowsePage;
class TEntryList;
class TForm2;
class TGlossaryStore;
class TSearchPage;
class TStatusBar;

class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int kClientWidth = 702;
    static constexpr int kClientHeight = 549; // below the menu bar, the status bar included
    static constexpr int kHintPanel = 0;
    static constexpr int kClockPanel = 1;

    // The store must outlive the window: its views stay registered with the entry list.
    explicit TForm1(TGlossaryStore &store, QWidget *parent = nullptr);
    ~TForm1() override;

    TGlossaryStore &Store() { return m_store; }
    TEntryList &EntryList();
    // The search tab, which a desktop's requests go through as a user's would.
    TSearchPage &SearchPage() { return *TabSheet2; }
    // The detail window the browse page opens; owned by whoever made it.
    void SetDetailWindow(TForm2 *form2);

    // The application has been asked to end: a failed start or a confirmed exit.
    bool Terminated() const { return m_terminated; }
    // What the application ends with: 1 after a failed start, else 0.
    int ExitCode() const { return m_exitCode; }

    // The first showing runs FormShow before anything of the window is on screen.
    void setVisible(bool visible) override;

    void InitSearchTab();
    void Lexikon1Click();
    void Keress1Click();
    void Bemutatkozs1Click();
    void Kilps1Click();
    void Timer1Timer();

    // The session ends or the program is told to terminate: no question, the
    // store closed as on a confirmed exit, and the application ends with 0.
    void EndSession();

    // The clock panel's text: short date, then the long time unless it is midnight.
    static QString ClockText(const QDateTime &now, const QLocale &locale);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Opens the glossary; false when it could not, after its message was shown.
    bool FormShow();
    void FormClose(QCloseEvent *event);
    bool ConfirmExit();
    void SetHintPanel(const QString &text);
    void Terminate(int exitCode = 0);
    // Closes the store; a working copy that stays is told of, in a box when the
    // user asked to leave, else on the standard error.
    void CloseStore(bool askedByUser);
    void CreateMenu();
    void CreatePages();
    void CreateStatusBar();
    void FixClientArea();
    void CentreOnScreen();

    TGlossaryStore &m_store;
    TBusyCursor m_busyCursor;
    bool m_shown = false;
    bool m_terminated = false;
    int m_exitCode = 0;

    QMenu *Lehetsgek1 = nullptr;
    QAction *Lexikon1 = nullptr;
    QAction *Keress1 = nullptr;
    QAction *Bemutatkozs1 = nullptr;
    QAction *N1 = nullptr;
    QAction *Kilps1 = nullptr;
    QTabWidget *PageControl1 = nullptr;
    TBrowsePage *TabSheet1 = nullptr;
    TSearchPage *TabSheet2 = nullptr;
    TAboutPage *TabSheet3 = nullptr;
    TStatusBar *StatusBar1 = nullptr;
    QTimer *Timer1 = nullptr;
};
