#include "feeds/WebAddress.h"

namespace WebAddress {

std::optional<QUrl> parse(const QString &address) {
    const QUrl url(address, QUrl::StrictMode);
    // A relative address ("/usr/bin/xterm") has no scheme; the scheme is read in lower case.
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    return url;
}

} // namespace WebAddress
