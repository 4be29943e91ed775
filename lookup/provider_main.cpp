// SPDX-License-Identifier: GPL-3.0-or-later
// tarvolin-search-provider: the desktop's search over the embedded glossary, on
// the session bus. D-Bus starts it when GNOME Shell or KRunner first asks, and it
// leaves on its own after a while without a call.
#include "GlossaryStore.h"
#include "ImageLookup.h"
#include "SearchProvider.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

constexpr char kName[] = "tarvolin-search-provider";
constexpr std::chrono::milliseconds kIdle = std::chrono::seconds(30);

int Fail(const QString &message)
{
    std::fprintf(stderr, "%s: %s\n", kName, qPrintable(message));
    return 1;
}

// What --help and --version print went out whole, or a word on standard error says why not.
int Printed(int status)
{
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return status;
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", kName, std::strerror(errno));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s (Tarvolin) %s\n", kName, TARVOLIN_VERSION);
        return Printed(0);
    }
    if (argc > 1) {
        std::printf("Usage: %s\n"
                    "The Tarvolin glossary in GNOME Shell's search and in KRunner, on the session bus\n"
                    "as %s. D-Bus starts it; it leaves after 30 seconds without a call.\n"
                    "It looks up any number of words of any length; only the memory bounds them.\n",
                    kName, TARVOLIN_SEARCH_BUS_NAME);
        return Printed(std::strcmp(argv[1], "--help") == 0 ? 0 : 2);
    }
    // Tests wait less than the desktop does; nothing else sets this.
    std::chrono::milliseconds idle = kIdle;
    if (const QByteArray test = qgetenv("TARVOLIN_SEARCH_IDLE_MS"); test.toLongLong() > 0)
        idle = std::chrono::milliseconds(test.toLongLong());

    QCoreApplication app(argc, argv);
    const std::optional<QByteArray> image = EmbeddedGlossary();
    if (!image)
        return Fail(QStringLiteral("the glossary is missing from the program"));
    std::optional<TSearchProvider> provider;
    try {
        provider.emplace(*image, idle);
    } catch (const TLookupError &error) {
        return Fail(QString::fromUtf8(error.what()));
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return Fail(bus.lastError().message());
    // The object before the name: whoever sees the name may call at once.
    if (!bus.registerObject(QStringLiteral(TARVOLIN_SEARCH_OBJECT_PATH), &*provider, QDBusConnection::ExportAdaptors))
        return Fail(QStringLiteral("cannot export %1").arg(QStringLiteral(TARVOLIN_SEARCH_OBJECT_PATH)));
    if (!bus.registerService(QStringLiteral(TARVOLIN_SEARCH_BUS_NAME))) {
        // The name queues behind its owner without an error of its own: say who has it.
        if (bus.interface()->isServiceRegistered(QStringLiteral(TARVOLIN_SEARCH_BUS_NAME)).value())
            return Fail(QStringLiteral("already running: another process has %1 on the session bus")
                            .arg(QStringLiteral(TARVOLIN_SEARCH_BUS_NAME)));
        const QString why = bus.lastError().message();
        return Fail(
            QStringLiteral("cannot take the name %1 on the session bus%2")
                .arg(QStringLiteral(TARVOLIN_SEARCH_BUS_NAME), why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    }
    return QCoreApplication::exec();
}
