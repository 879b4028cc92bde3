#pragma once
#include <QString>
#include <QUrl>
#include <optional>

// Which addresses named by the vendor's feeds the program may fetch or hand to the browser. The
// feeds come over plain HTTP, so anyone on the way can name any address in them: a local file,
// a script, a share, a program. Only a web page or picture is taken: http or https, with a host,
// written strictly (no spaces, no control characters).
namespace WebAddress {

// The address as a URL when it is one of those; none otherwise.
std::optional<QUrl> parse(const QString &address);
inline bool isWeb(const QString &address) { return parse(address).has_value(); }

} // namespace WebAddress
