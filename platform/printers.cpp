/*
 * Lists this machine's CUPS queues and looks up one queue's device URI. Each function fetches the
 * destination list afresh with cupsGetDests2 and frees it with cupsFreeDests before it returns, so
 * nothing is kept between calls.
 */
#include "platform/printers.h"

#include <cups/cups.h>

namespace Printers {

QStringList names()
{
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QStringList out;
    for (int i = 0; i < count; ++i) {
        if (dests[i].instance)
            continue;  // an instance is a set of options of a queue, not a printer
        const QString name = QString::fromUtf8(dests[i].name);
        // Prepending puts the default queue at index 0, whatever position CUPS reports it in.
        if (dests[i].is_default)
            out.prepend(name);
        else
            out.append(name);
    }
    cupsFreeDests(count, dests);
    return out;
}

QString deviceUri(const QString &name)
{
    if (name.isEmpty())
        return QString();
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QString uri;
    if (const cups_dest_t *dest = cupsGetDest(name.toUtf8().constData(), nullptr, count, dests))
        uri = QString::fromUtf8(cupsGetOption("device-uri", dest->num_options, dest->options));
    cupsFreeDests(count, dests);
    return uri;
}

} // namespace Printers
