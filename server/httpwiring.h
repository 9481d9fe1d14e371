#pragma once

#include <QString>

namespace wensi::server {

class Library;

struct ServeOptions
{
    QString listen = QStringLiteral("127.0.0.1");
    int port = 8080; // 0: any free port
};

// Serves the library over HTTP until SIGINT or SIGTERM. Prints one line
// "listening on http://ADDR:PORT/" to standard output once the socket is
// bound (with the real port when 0 was asked for), and one line per request
// to standard error. Returns the exit status.
int serve(Library &library, const ServeOptions &options);

} // namespace wensi::server
