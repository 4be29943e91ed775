// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's actions on the real main window over the embedded glossary, called as
// the bus delivers them: what show-entry and search change, what bad input leaves
// alone, and that nothing changes while a modal window is open.
#include "AppFont.h"
#include "ApplicationBus.h"
#include "Dialogs.h"
#include "EntryList.h"
#include "Form1.h"
#include "Form2.h"
#include "GlossaryStore.h"
#include "StoredText.h"
#include "support/ScratchDirectory.h"

#include <QApplication>
#include <QDBusVariant>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kFirewall = 594; // "Tűzfal"
constexpr qint64 kCpu = 146;      // "CPU"

// What the user sees of the list and the search page.
struct TShown {
    // Empty when the list has no current entry, as after a search without hits.
    QString term;
    // Taken from a label's text through toInt(), so text that is no number reads as 0.
    int count = 0;
    QString box;
    int page = -1;
    // Lets one QCOMPARE check all four values together, so a test also catches a change it did not
    // expect.
    bool operator==(const TShown &) const = default;
};

// Wraps a string as the single parameter the actions take. Calls with none, two or another type
// build their list by hand.
QVariantList Text(const QString &text)
{
    return {text};
}

} // namespace

class TestApplicationBus : public QObject {
    Q_OBJECT

private:
    // Declared in the order of dependence: the form is built on the store and the bus on the form.
    // The optionals let each test build and drop them afresh.
    std::optional<TScratchDirectory> m_dir;
    std::optional<TGlossaryStore> m_store;
    std::optional<TForm1> m_form;
    std::optional<TApplicationBus> m_bus;
    // Nothing is put in this directory, so the socket path made from it in initTestCase() leads
    // nowhere.
    QTemporaryDir m_noBus;

    // Reads the state from the widgets by object name, not from the bus, so the tests judge what
    // the window really shows. Renaming one of these widgets breaks every test that calls this.
    TShown Shown()
    {
        const std::optional<TGlossaryEntry> current = m_form->EntryList().Current();
        return {current ? StoredText::Shown(current->KIF) : QString(),
                m_form->findChild<QLabel *>(u"Label12"_s)->text().toInt(),
                m_form->findChild<QLineEdit *>(u"Edit1"_s)->text(),
                m_form->findChild<QTabWidget *>(u"PageControl1"_s)->currentIndex()};
    }

    // For calls that must be accepted. A failure here is recorded but returns only from this
    // helper, so the calling test runs on to its own checks. The conditional in the message keeps
    // an empty optional from being read.
    void Act(const QString &action, const QVariantList &parameter)
    {
        const auto refusal = m_bus->ActivateAction(action, parameter);
        QVERIFY2(!refusal, qPrintable(refusal ? refusal->message : QString()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppFont::Install();
        // No session bus for these calls, the developer's own least of all: a bus that is not there.
        qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=" + QFile::encodeName(m_noBus.path()) + "/no-bus"));
    }

    // Runs before every test function and every data row, so no search or position carries over
    // from one row to the next.
    void init()
    {
        m_dir.emplace();
        m_store.emplace();
        m_form.emplace(*m_store);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(&*m_form));
        m_bus.emplace(*m_form); // not registered: the calls come straight here
    }

    void cleanup()
    {
        // Users go before what they use. Left to the next init(), m_store.emplace() would destroy
        // the old store while the old form still referred to it.
        m_bus.reset();
        m_form.reset();
        m_store.reset();
        m_dir.reset();
    }

    // Without a session bus the program runs on, its actions unreached but intact.
    void runsWithoutABus()
    {
        QVERIFY(!m_bus->Register());
        QVERIFY(!m_bus->Registered());
        Act(u"show-entry"_s, Text(QString::number(kFirewall)));
        QCOMPARE(Shown().term, u"Tűzfal"_s);
    }

    void showEntryMovesTheListThere()
    {
        // Starts on another page, so that the 0 expected below proves the action switches pages as
        // well.
        m_form->findChild<QTabWidget *>(u"PageControl1"_s)->setCurrentIndex(2);
        Act(u"show-entry"_s, Text(QString::number(kFirewall)));
        QCOMPARE(Shown(), (TShown{u"Tűzfal"_s, 726, QString(), 0}));
        Act(u"show-entry"_s, Text(QString::number(kCpu)));
        QCOMPARE(Shown(), (TShown{u"CPU"_s, 726, QString(), 0}));
    }

    void showEntryWithinAndOutsideASearch()
    {
        Act(u"search"_s, Text(u"tűzfal"_s));
        const TShown searched = Shown();
        QCOMPARE(searched.box, u"tűzfal"_s);
        // Both bounds matter: with all 726 entries a kept search would look the same as a reset
        // one.
        QVERIFY(searched.count > 1 && searched.count < 726);
        // Among the hits: the search stays.
        Act(u"show-entry"_s, Text(QString::number(kFirewall)));
        QCOMPARE(Shown(), (TShown{u"Tűzfal"_s, searched.count, u"tűzfal"_s, 0}));
        // Not among them: the whole glossary first, as the reset button does.
        Act(u"show-entry"_s, Text(QString::number(kCpu)));
        QCOMPARE(Shown(), (TShown{u"CPU"_s, 726, QString(), 0}));
    }

    void searchIsTheSearchButton()
    {
        Act(u"search"_s, Text(u"hard disk"_s));
        QCOMPARE(Shown(), (TShown{u"HDD"_s, 1, u"hard disk"_s, 0}));
        // An empty search is accepted and brings back the whole glossary.
        Act(u"search"_s, Text(QString()));
        QCOMPARE(Shown().count, 726);
        // Without hits the count is 0 and no entry is current, but the box keeps the text searched
        // for.
        Act(u"search"_s, Text(u"xyzzy"_s));
        QCOMPARE(Shown(), (TShown{QString(), 0, u"xyzzy"_s, 0}));
    }

    // A row with refused true expects an error back; false means the call is accepted and still
    // moves nothing, as for a well-formed id that no entry has.
    void badInputChangesNothing_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QVariantList>("parameter");
        QTest::addColumn<bool>("refused");
        QTest::newRow("unknown action") << u"open-entry"_s << Text(u"594"_s) << true;
        QTest::newRow("no parameter") << u"show-entry"_s << QVariantList() << true;
        QTest::newRow("two parameters") << u"show-entry"_s << QVariantList{u"594"_s, u"146"_s} << true;
        QTest::newRow("a number") << u"show-entry"_s << QVariantList{594} << true;
        QTest::newRow("a variant") << u"show-entry"_s << QVariantList{QVariant::fromValue(QDBusVariant(u"594"_s))}
                                   << true;
        QTest::newRow("letters") << u"show-entry"_s << Text(u"tűzfal"_s) << true;
        QTest::newRow("sign") << u"show-entry"_s << Text(u"+594"_s) << true;
        QTest::newRow("leading zero") << u"show-entry"_s << Text(u"0594"_s) << true;
        QTest::newRow("blank") << u"show-entry"_s << Text(u" 594"_s) << true;
        // This is 2^63, one more than a signed 64-bit id can hold; the next row is the largest
        // that fits, so it parses and merely finds no entry.
        QTest::newRow("beyond 64 bits") << u"show-entry"_s << Text(u"9223372036854775808"_s) << true;
        QTest::newRow("largest id") << u"show-entry"_s << Text(u"9223372036854775807"_s) << false;
        QTest::newRow("no such entry") << u"show-entry"_s << Text(u"100000"_s) << false;
        QTest::newRow("zero") << u"show-entry"_s << Text(u"0"_s) << false;
        QTest::newRow("search of a list") << u"search"_s << QVariantList{QStringList{u"cpu"_s}} << true;
        QTest::newRow("control character") << u"search"_s << Text(u"cpu\n"_s) << true;
        // One character more than theLongestSearchIsTaken() sends.
        QTest::newRow("too long") << u"search"_s << Text(QString(49999, u'x')) << true;
    }

    void badInputChangesNothing()
    {
        QFETCH(QString, action);
        QFETCH(QVariantList, parameter);
        QFETCH(bool, refused);
        Act(u"search"_s, Text(u"cpu"_s));
        // Steps off the first hit, so that even a repeated search, which would go back to the
        // start of the list, shows as a difference.
        m_form->EntryList().Next();
        const TShown before = Shown();
        QCOMPARE(m_bus->ActivateAction(action, parameter).has_value(), refused);
        QCOMPARE(Shown(), before);
        QVERIFY(m_form->EntryList().Active());
    }

    // The count tells that the search ran: had it been ignored, the list would still show 726.
    void theLongestSearchIsTaken()
    {
        Act(u"search"_s, Text(QString(49998, u'x'))); // with its two % signs, the engine's limit
        QCOMPARE(Shown().count, 0);
    }

    // Under the detail window and the exit question the action is dropped, not kept for later.
    void droppedUnderAModalWindow_data()
    {
        QTest::addColumn<bool>("detail");
        QTest::newRow("detail window") << true;
        QTest::newRow("exit question") << false;
    }

    void droppedUnderAModalWindow()
    {
        QFETCH(bool, detail);
        Act(u"show-entry"_s, Text(QString::number(kCpu)));
        TForm2 form2(m_form->EntryList());
        Dialogs::TBoxScript boxes;
        boxes.onScreen = true; // the question shows, modal, and waits for its No below
        std::optional<TShown> during;
        QWidget *modal = nullptr;
        // Queued before the window opens, because opening it blocks this function; the timer then
        // fires in the modal window's own event loop.
        QTimer::singleShot(0, this, [&] {
            modal = QApplication::activeModalWidget();
            // A dropped action reports no refusal, so only the unchanged window shows that it was
            // dropped.
            QVERIFY(!m_bus->ActivateAction(u"show-entry"_s, Text(QString::number(kFirewall))));
            QVERIFY(!m_bus->ActivateAction(u"search"_s, Text(u"dmz"_s)));
            during = Shown();
            if (detail)
                form2.close();
            else if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                box->button(QMessageBox::No)->click();
        });
        if (detail) {
            form2.OpenModal();
        } else {
            m_form->Kilps1Click();
        }
        // Checked out here because the lambda only records it: null would mean that no modal
        // window was open and the test proved nothing.
        QVERIFY(modal);
        QVERIFY(during);
        QCOMPARE(*during, (TShown{u"CPU"_s, 726, QString(), 0}));
        // Gives an action wrongly kept for later the chance to run before the second look.
        QApplication::processEvents();
        QCOMPARE(Shown(), (TShown{u"CPU"_s, 726, QString(), 0}));
        // The No answer must leave the program running.
        QVERIFY(!m_form->Terminated());
    }

    // An id of -1 stands for text that ParseId() turns down.
    void parsesOnlyCanonicalIds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("id");
        QTest::newRow("594") << u"594"_s << qint64(594);
        QTest::newRow("0") << u"0"_s << qint64(0);
        QTest::newRow("empty") << QString() << qint64(-1);
        QTest::newRow("arabic-indic digits") << u"٥٩٤"_s << qint64(-1);
        QTest::newRow("hex") << u"0x252"_s << qint64(-1);
        // 10^19 is above the 64-bit maximum of about 9.22 x 10^18, so it must be turned down, not
        // wrapped round.
        QTest::newRow("twenty digits") << u"10000000000000000000"_s << qint64(-1);
    }

    void parsesOnlyCanonicalIds()
    {
        QFETCH(QString, text);
        QFETCH(qint64, id);
        const std::optional<std::int64_t> parsed = TApplicationBus::ParseId(text);
        QCOMPARE(parsed.value_or(-1), id);
    }
};

QTEST_MAIN(TestApplicationBus)
#include "tst_applicationbus.moc"
