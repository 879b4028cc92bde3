// Which addresses named by a feed the program fetches or opens: web pages only, whatever else a
// feed sent over plain HTTP may name.
#include "feeds/WebAddress.h"

#include <gtest/gtest.h>

TEST(WebAddress, OnlyHttpAndHttpsWithAHostAreTaken) {
    const struct {
        const char *address;
        bool web;
    } cases[] = {
        {"http://127.0.0.1:8080/ad/banner.jpg", true},
        {"https://zendrik.cn/ad/customs.html?from=ticker#top", true},
        {"HTTP://Zendrik.cn/x.html", true}, // schemes and hosts are read in any case
        {"http://zendrik.cn//news/viewNews-7.html", true},
        {"https://海关.cn/新闻", true},
        {"file:///etc/passwd", false},
        {"FILE:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"smb://10.0.0.5/share/x.exe", false},
        {"/usr/bin/xterm", false},
        {"xterm", false},
        {"ftp://zendrik.cn/x", false},
        {"data:text/html,<script>alert(1)</script>", false},
        {"mailto:a@zendrik.cn", false},
        {"http:///etc/passwd", false}, // no host
        {"http:/usr/bin/xterm", false},
        {"http://zendrik.cn/a b", false}, // not written strictly: a space
        {"http://zendrik.cn/\x01", false},
        {"", false},
    };
    for (const auto &c : cases) {
        const QString address = QString::fromUtf8(c.address);
        EXPECT_EQ(WebAddress::isWeb(address), c.web) << c.address;
    }
}
