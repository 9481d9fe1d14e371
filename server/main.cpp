// wensibao-server: the pack library of the cloud functions, over HTTP.

#include "adminverbs.h"
#include "httpwiring.h"
#include "library.h"

#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>
#include <QTextStream>

#include <cstdio>

namespace {

QString usage()
{
    return QStringLiteral(
               "usage: wensibao-server [--library DIR] [--database URL] [--port N] [--listen ADDR] [--no-registration]\n"
               "       wensibao-server [--library DIR] [--database URL] VERB ...\n"
               "\n"
               "Serves the pack library in DIR (default: the current folder) on ADDR (default 127.0.0.1)\n"
               "port N (default 8080; 0: any free port), or fills it with one of the verbs.\n"
               "The accounts and lists are in DIR/library.sqlite, or in the PostgreSQL database of\n"
               "--database postgresql://USER@HOST:PORT/DB (default: the environment's WENSI_SERVER_DATABASE),\n"
               "which several servers over one shared DIR may serve at once. The password comes from\n"
               "PGPASSWORD or ~/.pgpass.\n"
               "\n")
        + wensi::server::adminUsage();
}

} // namespace

// Reads the options up to the first word that is not one, opens the library, then either serves it
// or runs the verb. The exit status is 2 for a wrong command line and 1 when the library does not
// open; otherwise it comes from serve() or runAdminVerb().
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QStringList args = QCoreApplication::arguments().mid(1);
    QString libraryFolder = QDir::currentPath();
    QString database = qEnvironmentVariable("WENSI_SERVER_DATABASE");
    wensi::server::ServeOptions serveOptions;
    // Set by --port while the arguments are read, so that a port given together with a verb is
    // refused; after the loop it says which of the two ways to go.
    bool serving = false;
    bool registration = true;
    QStringList verb;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        // Takes the argument after the option and moves i onto it, so the loop does not read it
        // again as an option. It gives nullopt when the option is the last word.
        auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args.at(++i);
        };
        // Once a verb has begun, everything after it belongs to the verb, even words that start
        // with "--". The options of the server must therefore come before it.
        if (!verb.isEmpty()) {
            verb.append(arg);
        } else if (arg == u"--help" || arg == u"-h") {
            out << usage();
            return 0;
        } else if (arg == u"--library") {
            const auto v = value();
            // The comma operator writes the text first and then makes 2 the value returned.
            if (!v)
                return err << usage(), 2;
            libraryFolder = *v;
        } else if (arg == u"--database") {
            const auto v = value();
            if (!v)
                return err << usage(), 2;
            database = *v;
        } else if (arg == u"--port") {
            bool ok = false;
            const auto v = value();
            serveOptions.port = v ? v->toInt(&ok) : -1;
            // A missing or unreadable number leaves ok false. Of the readable ones, 0 and 65535
            // pass while -1 and 65536 are refused.
            if (!ok || serveOptions.port < 0 || serveOptions.port > 65535)
                return err << usage(), 2;
            serving = true;
        } else if (arg == u"--listen") {
            const auto v = value();
            if (!v || QHostAddress(*v).isNull())
                return err << "wensibao-server: --listen takes an IP address\n", 2;
            serveOptions.listen = *v;
        } else if (arg == u"--no-registration") {
            registration = false;
        } else if (arg.startsWith(u"--")) {
            return err << usage(), 2;
        } else {
            verb.append(arg);
        }
    }
    // Without a verb the library is served, on port 8080 unless told.
    if (serving && !verb.isEmpty())
        return err << usage(), 2;
    serving = verb.isEmpty();

    // Stays empty when neither --database nor the environment names a database, and the library is
    // then opened from its folder alone.
    std::optional<wensi::server::DatabaseLocation> location;
    if (!database.isEmpty()) {
        QString wrong;
        location = wensi::server::parseDatabaseUrl(database, &wrong);
        if (!location)
            return err << "wensibao-server: " << wrong << '\n', 2;
    }
    wensi::server::Library library(libraryFolder, location);
    if (!library.open()) {
        err << "wensibao-server: " << library.errorText() << '\n';
        return 1;
    }
    if (serving) {
        if (!QHostAddress(serveOptions.listen).isLoopback())
            err << "wensibao-server: listening beyond this machine; signing in is no access control\n";
        // The stream buffers its text, and serve() does not return while the server runs, so the
        // warning has to be written out now.
        err.flush();
        library.setRegistrationOpen(registration);
        return wensi::server::serve(library, serveOptions);
    }
    const int status = wensi::server::runAdminVerb(library, verb, out, err, QDir::current());
    // Status 2 from a verb is treated like a wrong command line, so the usage follows whatever the
    // verb wrote itself.
    if (status == 2)
        err << usage();
    return status;
}
