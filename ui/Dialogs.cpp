#include "Dialogs.h"

#include "GlossaryError.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>

#include <utility>

namespace Dialogs {

namespace {

TBoxScript *g_script = nullptr;

void KeepTitleRoom(QMessageBox &box)
{
    // The box sizes itself to its text and buttons when shown, and a short text
    // left it too narrow for the window manager to show its title. A spacer across
    // the box's grid sets the least width it may take.
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    grid->addItem(new QSpacerItem(TitleRoom(box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

} // namespace

int Run(QMessageBox &box)
{
    KeepTitleRoom(box);
    return g_script ? g_script->Answer(box) : box.exec();
}

int TitleRoom(const QMessageBox &box)
{
    // The window manager's title font is unknown here: the box's own font in bold
    // stands for it, a quarter larger for the desktops that set it bigger. Beside
    // the title the bar carries the window's icon and up to three buttons, each
    // about as wide as the bar is high, with a margin at either end.
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const QFontMetrics metrics(titleFont);
    const int bar = qMax(box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box), metrics.height() + 8);
    return metrics.horizontalAdvance(box.windowTitle()) * 5 / 4 + 4 * bar + 2 * metrics.averageCharWidth();
}

TBoxScript::TBoxScript() : m_outer(std::exchange(g_script, this))
{
}

TBoxScript::~TBoxScript()
{
    g_script = m_outer;
}

int TBoxScript::Answer(QMessageBox &box)
{
    boxes.append({box.objectName(), box.windowTitle(), box.text()});
    if (onBox)
        onBox(box);
    if (!m_queue.isEmpty())
        return m_queue.takeFirst();
    if (onScreen)
        return box.exec();
    if (QPushButton *button = box.defaultButton())
        return box.standardButton(button);
    const QList<QAbstractButton *> buttons = box.buttons();
    return buttons.size() == 1 ? box.standardButton(buttons.first()) : QMessageBox::NoButton;
}

QString ApplicationTitle()
{
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QString base = name.section(QLatin1Char('.'), 0, 0);
    if (base.isEmpty())
        return base;
    return base.left(1).toUpper() + base.mid(1).toLower();
}

QString WithFullStop(const QString &text)
{
    if (!text.isEmpty() && text.back().unicode() > u'.')
        return text + QLatin1Char('.');
    return text;
}

bool AskYesNo(QWidget *parent, const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QStringLiteral("QuestionBox"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setWindowModality(Qt::ApplicationModal);
    return Run(box) == QMessageBox::Yes;
}

void ShowMessage(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    Run(box);
}

void ShowError(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(), WithFullStop(text), QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ErrorBox"));
    Run(box);
}

void ShowException(QWidget *parent, const std::exception &error)
{
    if (const auto *glossaryError = dynamic_cast<const TGlossaryError *>(&error))
        ShowError(parent, glossaryError->message());
    else
        ShowError(parent, QString::fromUtf8(error.what()));
}

} // namespace Dialogs
