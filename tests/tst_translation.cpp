// The standard buttons of the program's boxes in the user's language, from
// Qt's own translation: "Igen", "Nem" and "OK" for Hungarian, Qt's built-in
// English texts, without a word, where the language has no translation.
#include "Dialogs.h"
#include "QtTranslation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

QStringList g_messages;

void Capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages << message;
}

// Opens a box with `open`, returns its buttons' texts from left to right as the
// box shows them, mnemonic marks dropped, and closes it with Enter: the one
// place where a real box is answered from the keyboard.
QStringList ButtonsOf(const std::function<void()> &open)
{
    QStringList seen;
    Dialogs::TBoxScript script;
    script.onScreen = true;
    script.onBox = [&seen](QMessageBox &box) {
        // Once the box is up and laid out.
        QTimer::singleShot(0, &box, [&seen, &box] {
            auto buttons = box.buttons();
            std::sort(buttons.begin(), buttons.end(),
                      [](const QAbstractButton *a, const QAbstractButton *b) { return a->x() < b->x(); });
            for (const QAbstractButton *button : buttons)
                seen << QString(button->text()).remove(u'&');
            QTest::keyClick(&box, Qt::Key_Return);
        });
    };
    open();
    return seen;
}

} // namespace

class TestTranslation : public QObject {
    Q_OBJECT

private:
    QTranslator *m_installed = nullptr;

    static void Question() { Dialogs::AskYesNo(nullptr, u"Figyelem:"_s, u"Biztosan?"_s); }
    static void Message() { Dialogs::ShowMessage(nullptr, u"Hiba történt - 1 !"_s); }
    static void Error() { Dialogs::ShowError(nullptr, u"Nem sikerült"_s); }

private Q_SLOTS:
    void cleanup()
    {
        if (m_installed) {
            QCoreApplication::removeTranslator(m_installed);
            delete m_installed;
            m_installed = nullptr;
        }
    }

    void standardButtons_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<bool>("translated");
        QTest::addColumn<int>("box");
        QTest::addColumn<QStringList>("buttons");

        const QLocale hungarian(QLocale::Hungarian, QLocale::Hungary);
        // Estonian stands for any language that Qt has no translation of.
        const QLocale estonian(QLocale::Estonian, QLocale::Estonia);
        QTest::newRow("Hungarian question") << hungarian << true << 0 << QStringList{u"Igen"_s, u"Nem"_s};
        QTest::newRow("Hungarian message") << hungarian << true << 1 << QStringList{u"OK"_s};
        QTest::newRow("Hungarian error") << hungarian << true << 2 << QStringList{u"OK"_s};
        QTest::newRow("untranslated question") << estonian << false << 0 << QStringList{u"Yes"_s, u"No"_s};
        QTest::newRow("untranslated error") << estonian << false << 2 << QStringList{u"OK"_s};
    }

    void standardButtons()
    {
        QFETCH(QLocale, locale);
        QFETCH(bool, translated);
        QFETCH(int, box);
        // A missing translation is no error: nothing may be reported.
        g_messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(Capture);
        m_installed = QtTranslation::Install(locale);
        qInstallMessageHandler(previous);
        QCOMPARE(g_messages, QStringList());
        QCOMPARE(m_installed != nullptr, translated);

        const std::function<void()> open[] = {Question, Message, Error};
        QTEST(ButtonsOf(open[box]), "buttons");
    }
};

QTEST_MAIN(TestTranslation)
#include "tst_translation.moc"
