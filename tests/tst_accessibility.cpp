// What a screen reader meets in each window, read through Qt's accessibility
// interface: every control's name, role and description, the navigator buttons
// named by their hints, the hit count named with its number, and the about
// page's lines that are links, which open when pressed.
#include "AppFont.h"
#include "DetailWindow.h"
#include "EntryList.h"
#include "Form1.h"
#include "GlossaryStore.h"
#include "StatusBar.h"
#include "support/ScratchDirectory.h"
#include "support/TestGlossary.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

Q_DECLARE_METATYPE(QAccessible::Role)

namespace {

const QString kWebHint = u"Cím behívása Internet programba !"_qs;

QAccessibleInterface *Accessible(QObject *object)
{
    return object ? QAccessible::queryAccessibleInterface(object) : nullptr;
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

public Q_SLOTS:
    // Where the about page's links go instead of a mail program or browser.
    void Open(const QUrl &url) { m_opened << url.toString(); }

private:
    std::optional<TScratchDirectory> m_dir;
    QByteArray m_fixture;
    std::unique_ptr<TForm1> m_form1;
    std::unique_ptr<TForm2> m_form2;
    QStringList m_opened;

    QWidget *Window(const QString &name)
    {
        return name == u"Form1" ? static_cast<QWidget *>(m_form1.get()) : static_cast<QWidget *>(m_form2.get());
    }

    QWidget *Control(const QString &window, const QString &name)
    {
        QWidget *root = Window(window);
        return root->objectName() == name ? root : root->findChild<QWidget *>(name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppFont::Install();
        m_dir.emplace();
        QVERIFY(m_dir->IsCurrent());
        m_fixture = TTestDatabase(NumberedRows(12)).Bytes();
        QVERIFY(!m_fixture.isEmpty());
        const QByteArray bytes = m_fixture;
        m_form1 = std::make_unique<TForm1>(
            std::make_unique<TGlossaryStore>([bytes] { return std::optional<QByteArray>(bytes); }));
        m_form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form1.get()));
        // Not a child of the main window here, so that each window has its own controls.
        m_form2 = std::make_unique<TForm2>(m_form1->EntryList());
        for (const char *scheme : {"mailto", "http", "https"})
            QDesktopServices::setUrlHandler(QLatin1StringView(scheme), this, "Open");
    }

    void cleanupTestCase()
    {
        for (const char *scheme : {"mailto", "http", "https"})
            QDesktopServices::unsetUrlHandler(QLatin1StringView(scheme));
        m_form2.reset();
        m_form1->Store().Close();
        m_form1->hide();
        m_form1.reset();
        m_dir.reset();
    }

    void controls_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QAccessible::Role>("role");
        QTest::addColumn<QString>("description");

        const auto row = [](const char *window, const char *object, const QString &name, QAccessible::Role role,
                            const QString &description = QString()) {
            QTest::addRow("%s %s", window, object)
                << QString::fromLatin1(window) << QString::fromLatin1(object) << name << role << description;
        };
        // The main window, its menu, pages and status bar.
        row("Form1", "Form1", u"Tarvolin:"_qs, QAccessible::Window);
        row("Form1", "MainMenu1", u"Menü"_qs, QAccessible::MenuBar);
        row("Form1", "PageControl1", u"Lapok"_qs, QAccessible::Client);
        // The browse page.
        row("Form1", "TabSheet1", u"Lexikon"_qs, QAccessible::Client);
        row("Form1", "DBGrid1", u"Fogalmak"_qs, QAccessible::Table, u"Dupla klikk: aktuális tétel megtekintése."_qs);
        row("Form1", "DBMemo1", u"Leírás"_qs, QAccessible::EditableText, u"Az aktuális fogalom leírása"_qs);
        // The search page.
        row("Form1", "TabSheet2", u"Keresés"_qs, QAccessible::Client);
        row("Form1", "Label10", u"Keresendő kifejezés:"_qs, QAccessible::StaticText);
        row("Form1", "Edit1", u"Keresendő kifejezés"_qs, QAccessible::EditableText,
            u"Ezt a szövegrészt keresi a program a fogalmakban és a leírásokban"_qs);
        row("Form1", "BitBtn1", u"Keresés indítása"_qs, QAccessible::Button,
            u"A keresendő kifejezést tartalmazó tételek listázása"_qs);
        row("Form1", "Label11", u"Keresés eredménye /találat/:"_qs, QAccessible::StaticText);
        row("Form1", "Label12", u"Találatok száma: 12"_qs, QAccessible::StaticText,
            u"A legutóbbi keresés vagy alaphelyzet után listázott tételek száma"_qs);
        row("Form1", "BitBtn2", u"Korábbi keresés törlése /alaphelyzet/"_qs, QAccessible::Button,
            u"A teljes lista visszaállítása"_qs);
        // The about page: plain lines are text, the link lines links described by their hints.
        row("Form1", "TabSheet3", u"Bemutatkozás"_qs, QAccessible::Client);
        row("Form1", "Label1", u"Tarvolin"_qs, QAccessible::StaticText);
        row("Form1", "Label4", u"Tel.: +36 (00) 555-0100."_qs, QAccessible::StaticText);
        row("Form1", "Label5", u"E-mail: odon@tarvoly.example"_qs, QAccessible::Link,
            u"E-mail küldése a készítőnek !"_qs);
        row("Form1", "Label6", u"http://www.tarvoly.example/"_qs, QAccessible::Link, kWebHint);
        row("Form1", "Label7", u"http://tarvolin.example/"_qs, QAccessible::Link, kWebHint);
        row("Form1", "Label8", u"http://szoftver.tarvoly.example/"_qs, QAccessible::Link, kWebHint);
        row("Form1", "Label9", u"Android alkalmazások - Google Play"_qs, QAccessible::Link, kWebHint);
        row("Form1", "Label13", u"Jó munkát és kellemes böngészést kívánok!"_qs, QAccessible::StaticText);
        // The detail window: the term is named by itself, the arrows by their hints.
        row("Form2", "Form2", u" Találat:"_qs, QAccessible::Dialog);
        row("Form2", "Label1", u"T00000"_qs, QAccessible::StaticText, u"Fogalom"_qs);
        row("Form2", "Memo1", u"Leírás"_qs, QAccessible::EditableText, u"Az aktuális fogalom leírása"_qs);
        row("Form2", "BitBtn1", u"Fotó"_qs, QAccessible::Button);
        row("Form2", "BitBtn2", u"Felolvas"_qs, QAccessible::Button);
        row("Form2", "DBNavigator1", u"Léptetés a tételek között"_qs, QAccessible::Client);
        row("Form2", "nbFirst", u"Első rekord"_qs, QAccessible::Button, u"Első rekord !"_qs);
        row("Form2", "nbPrior", u"Előző rekord"_qs, QAccessible::Button, u"Előző rekord !"_qs);
        row("Form2", "nbNext", u"Következő rekord"_qs, QAccessible::Button, u"Következő rekord !"_qs);
        row("Form2", "nbLast", u"Utolsó rekord"_qs, QAccessible::Button, u"Utolsó rekord !"_qs);
    }

    void controls()
    {
        QFETCH(QString, window);
        QFETCH(QString, object);
        QWidget *control = Control(window, object);
        QVERIFY(control);
        QAccessibleInterface *iface = Accessible(control);
        QVERIFY(iface && iface->isValid());
        QTEST(iface->text(QAccessible::Name), "name");
        QTEST(iface->role(), "role");
        QTEST(iface->text(QAccessible::Description), "description");
    }

    // Nothing a screen reader meets in a window, walking its accessibility
    // tree, is left without a name, whatever control is added later.
    void everyControlIsNamed_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("deepest"); // proof that the walk got to the bottom
        QTest::newRow("main window") << u"Form1"_qs << u"Label9"_qs;
        QTest::newRow("detail window") << u"Form2"_qs << u"nbLast"_qs;
    }

    void everyControlIsNamed()
    {
        QFETCH(QString, window);
        QWidget *root = Window(window);
        root->show(); // hidden windows have hidden trees
        QVERIFY(QTest::qWaitForWindowExposed(root));
        QFETCH(QString, deepest);
        QStringList unnamed;
        QStringList met;
        std::function<void(QAccessibleInterface *, const QString &)> walk = [&](QAccessibleInterface *node,
                                                                                const QString &path) {
            if (!node || node->state().invisible)
                return;
            static const QList<QAccessible::Role> named = {
                QAccessible::Window,      QAccessible::Dialog,   QAccessible::MenuBar,    QAccessible::MenuItem,
                QAccessible::PageTab,     QAccessible::Table,    QAccessible::StaticText, QAccessible::EditableText,
                QAccessible::Button,      QAccessible::Link,     QAccessible::StatusBar,  QAccessible::CheckBox,
                QAccessible::RadioButton, QAccessible::ComboBox, QAccessible::List};
            const QString here = path + u'/' + (node->object() ? node->object()->objectName() : QString()) + u':'
                                 + QString::number(node->role());
            if (named.contains(node->role())) {
                met << (node->object() ? node->object()->objectName() : QString());
                if (node->text(QAccessible::Name).trimmed().isEmpty())
                    unnamed << here;
            }
            if (node->role() == QAccessible::Table || node->role() == QAccessible::EditableText)
                return; // their children are the content, not controls
            for (int i = 0; i < node->childCount(); ++i)
                walk(node->child(i), here);
        };
        // Only the page on show is in the tree: walk it with each page on show.
        auto *pages = root->findChild<QTabWidget *>(u"PageControl1"_qs);
        for (int page = 0; page < (pages ? pages->count() : 1); ++page) {
            if (pages)
                pages->setCurrentIndex(page);
            walk(Accessible(root), QString());
        }
        if (pages)
            pages->setCurrentIndex(0);
        else
            root->hide();
        QVERIFY2(met.contains(deepest), qPrintable(met.join(u", ")));
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u", ")));
    }

    // The status bar's panels are painted: their texts are its description.
    void statusBarReadsItsPanels()
    {
        auto *bar = m_form1->findChild<TStatusBar *>(u"StatusBar1"_qs);
        QAccessibleInterface *iface = Accessible(bar);
        QVERIFY(iface);
        QCOMPARE(iface->text(QAccessible::Name), u"Állapotsor"_qs);
        QCOMPARE(iface->role(), QAccessible::StatusBar);
        m_form1->Timer1Timer();
        const QString clock = bar->PanelText(TForm1::kClockPanel);
        QVERIFY(!clock.isEmpty());
        bar->SetPanelText(TForm1::kHintPanel, QString());
        QCOMPARE(iface->text(QAccessible::Description), clock);
        bar->SetPanelText(TForm1::kHintPanel, u"Névjegy !"_qs);
        QCOMPARE(iface->text(QAccessible::Description), u"Névjegy !; "_qs + clock);
        bar->SetPanelText(TForm1::kHintPanel, QString());
    }

    void hitCountIsNamedWithTheNewCount()
    {
        auto *edit = m_form1->findChild<QLineEdit *>(u"Edit1"_qs);
        edit->setText(u"T0001"_qs);
        m_form1->findChild<QPushButton *>(u"BitBtn1"_qs)->click();
        QCOMPARE(Accessible(m_form1->findChild<QLabel *>(u"Label12"_qs))->text(QAccessible::Name),
                 u"Találatok száma: 2"_qs);
        m_form1->findChild<QPushButton *>(u"BitBtn2"_qs)->click();
        QCOMPARE(Accessible(m_form1->findChild<QLabel *>(u"Label12"_qs))->text(QAccessible::Name),
                 u"Találatok száma: 12"_qs);
    }

    // A screen reader's press opens the link as a click does; plain lines offer no action.
    void linksOpenWhenPressed_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("link");
        QTest::newRow("e-mail") << u"Label5"_qs << u"mailto:odon@tarvoly.example"_qs;
        QTest::newRow("web") << u"Label7"_qs << u"http://tarvolin.example/"_qs;
        QTest::newRow("app store")
            << u"Label9"_qs << QUrl(u"https://play.google.com/store/apps/developer?id=Tarvoly+Ödön"_qs).toString();
        QTest::newRow("telephone, no link") << u"Label4"_qs << QString();
    }

    void linksOpenWhenPressed()
    {
        QFETCH(QString, object);
        QFETCH(QString, link);
        QAccessibleInterface *iface = Accessible(m_form1->findChild<QLabel *>(object));
        QVERIFY(iface);
        QAccessibleActionInterface *actions = iface->actionInterface();
        m_opened.clear();
        if (link.isEmpty()) {
            QVERIFY(!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
            return;
        }
        QVERIFY(actions);
        QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        QVERIFY(iface->state().linked);
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(m_opened, QStringList{link});
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
