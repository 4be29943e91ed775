// The delivered glossary keeps ő ű Ő Ű „ ” ’ as old code-page codes; these tests
// look at what a person gets from the real widgets over it: the letters on screen,
// on the clipboard and in what a screen reader reads, while the working copy keeps
// the codes byte for byte, also after an edit of the description.
#include "AccessibleFactories.h"
#include "AppFont.h"
#include "BrowsePage.h"
#include "DescriptionMemo.h"
#include "EntryGrid.h"
#include "EntryGridModel.h"
#include "EntryList.h"
#include "Form2.h"
#include "GlossaryStore.h"
#include "StoredCodes.h"
#include "StoredText.h"
#include "support/BareScan.h"
#include "support/ScratchDirectory.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The description of row `az` in the working copy at `path`, read with the bare C API
// from a copy of the file: the run holds the working copy under an exclusive lock
// once it has written to it.
QString StoredDescription(const QString &path, std::int64_t az)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(u"copy.db"_s);
    if (!QFile::copy(path, copy))
        return {};
    for (const TGlossaryEntry &row : ScanAll(copy))
        if (row.AZ == az)
            return row.LEIRAS;
    return {};
}

// Types `text` key by key; QTest's own typing knows only ASCII.
void Type(QWidget *widget, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Whether `text` still holds one of the stored codes a person should never see.
bool HoldsCodes(const QString &text)
{
    for (const QChar c : text)
        if (StoredCodes::Letter(c.unicode()) != c.unicode())
            return true;
    return false;
}

} // namespace

class TestShownLetters : public QObject {
    Q_OBJECT

private:
    std::optional<TScratchDirectory> m_dir;
    std::unique_ptr<TGlossaryStore> m_store;
    std::unique_ptr<TBrowsePage> m_page;
    std::unique_ptr<TForm2> m_form2;

    TEntryList &List() { return m_store->EntryList(); }
    TEntryGrid *Grid() { return m_page->findChild<TEntryGrid *>(u"DBGrid1"_s); }
    TDescriptionMemo *Memo() { return m_page->findChild<TDescriptionMemo *>(u"DBMemo1"_s); }
    QLabel *DetailLabel() { return m_form2->findChild<QLabel *>(u"Label1"_s); }
    QPlainTextEdit *DetailMemo() { return m_form2->findChild<QPlainTextEdit *>(u"Memo1"_s); }

    // Makes the entry whose stored term is `stored` current; its position in the list.
    int GoTo(const QString &stored)
    {
        for (int recNo = 1; recNo <= List().RecordCount(); ++recNo)
            if (List().Entry(recNo)->KIF == stored) {
                List().SetRecNo(recNo);
                return recNo;
            }
        return -1;
    }

    // The grid's row on show for the current entry, and what it says.
    QString GridTerm() { return Grid()->Rows().index(Grid()->Rows().CurrentRow(), 0).data().toString(); }
    QString GridCellName()
    {
        QAccessibleTableInterface *table = QAccessible::queryAccessibleInterface(Grid())->tableInterface();
        QAccessibleInterface *found = table->cellAt(List().RecNo() - 1, 0);
        return found ? found->text(QAccessible::Name) : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppFont::Install();
        AccessibleFactories::Install(); // as the program's start installs them
    }

    void init()
    {
        m_dir.emplace();
        QVERIFY(m_dir->IsCurrent());
        m_store = std::make_unique<TGlossaryStore>();
        const std::optional<QString> failure = m_store->Open();
        QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
        m_page = std::make_unique<TBrowsePage>(List());
        m_page->resize(673, 486);
        m_form2 = std::make_unique<TForm2>(List(), m_page.get());
        m_page->SetDetailWindow(m_form2.get());
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    }

    void cleanup()
    {
        m_form2.reset();
        m_page.reset();
        m_store->Close();
        m_store.reset();
        m_dir.reset();
    }

    // The term in the grid, in its accessible cell and in the detail window's label.
    void termsShowTheirLetters_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("before"); // the entry above it: the order is the stored bytes'
        QTest::newRow("û in a term") << u"Tûzfal"_s << u"Tűzfal"_s << u"Tápegység"_s;
        QTest::newRow("ASCII term as it is") << u"CPU"_s << u"CPU"_s << u"COM port"_s;
    }
    void termsShowTheirLetters()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, before);
        const int recNo = GoTo(stored);
        QVERIFY(recNo > 1);
        QCOMPARE(List().Entry(recNo - 1)->KIF, before);

        QCOMPARE(GridTerm(), shown);
        QCOMPARE(GridCellName(), shown);
        QCOMPARE(DetailLabel()->text(), shown);
        QCOMPARE(QAccessible::queryAccessibleInterface(DetailLabel())->text(QAccessible::Name), shown);
    }

    // The CPU entry's quotation marks and ő, wherever its description meets a person.
    void descriptionsShowTheirLetters_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("description pane") << u"DBMemo1"_s;
        QTest::newRow("detail window") << u"Memo1"_s;
    }
    void descriptionsShowTheirLetters()
    {
        QFETCH(QString, box);
        QPlainTextEdit *memo = box == u"DBMemo1" ? static_cast<QPlainTextEdit *>(Memo()) : DetailMemo();
        QVERIFY(GoTo(u"CPU"_s) > 0);
        const QString stored = List().Current()->LEIRAS;
        QVERIFY(stored.contains(QStringLiteral("\u0084agya\u0094")));
        QVERIFY(stored.contains(QChar(0xF5)));

        const QString text = memo->toPlainText();
        QCOMPARE(text, StoredText::Shown(stored));
        QVERIFY(text.contains(u"a számítógép „agya”"_s));
        QVERIFY(text.contains(u"következő"_s));
        QVERIFY(!HoldsCodes(text));

        QAccessibleTextInterface *accessible = QAccessible::queryAccessibleInterface(memo)->textInterface();
        QVERIFY(accessible);
        QCOMPARE(accessible->text(0, accessible->characterCount()), text);
        // The character a screen reader speaks when the caret lands on the quotation mark.
        const int quote = int(text.indexOf(u'„'));
        int start = 0;
        int end = 0;
        QCOMPARE(accessible->textAtOffset(quote, QAccessible::CharBoundary, &start, &end), u"„"_s);

        memo->selectAll();
        memo->copy();
        QCOMPARE(QApplication::clipboard()->text(), text);
        if (QApplication::clipboard()->supportsSelection())
            QCOMPARE(QApplication::clipboard()->text(QClipboard::Selection), text);
    }

    // A typed ő goes back as its code; nothing else of the description changes.
    void anEditKeepsTheStoredCodes()
    {
        const int recNo = GoTo(u"CPU"_s);
        QVERIFY(recNo > 0);
        const TGlossaryEntry before = *List().Current();
        const QString path = m_store->WorkingCopyPath();
        const QString storedBefore = StoredDescription(path, *before.AZ);
        QCOMPARE(storedBefore, before.LEIRAS);

        m_page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_page.get()));
        Memo()->setFocus();
        QTest::keyClick(Memo(), Qt::Key_End, Qt::ControlModifier);
        Type(Memo(), u" Erősebb „gép”."_s);
        QTest::keyClick(Grid(), Qt::Key_Down); // the move hands the text over and writes it

        QCOMPARE(List().RecNo(), recNo + 1);
        QCOMPARE(StoredDescription(path, *before.AZ),
                 storedBefore + QStringLiteral(" Er\u00f5sebb \u0084g\u00e9p\u0094."));
        List().SetRecNo(recNo);
        QCOMPARE(Memo()->toPlainText(), StoredText::Shown(before.LEIRAS) + u" Erősebb „gép”."_s);
    }
};

QTEST_MAIN(TestShownLetters)
#include "tst_shownletters.moc"
