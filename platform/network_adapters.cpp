/*
 * Walks the getifaddrs() list once. The list names an interface once per address, so its entries
 * are folded into one NetworkAdapter per name, in first-seen order. Each adapter gets its driver
 * from sysfs and collects its IPv4 addresses.
 */
#include "platform/network_adapters.h"

#include <QFileInfo>

#include <algorithm>
#include <iterator>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace {

QByteArray DriverOf(const QByteArray& name)
{
    const QFileInfo link(QStringLiteral("/sys/class/net/%1/device/driver").arg(QString::fromLocal8Bit(name)));
    // The driver link points at the driver's folder, and the last component of that path is the
    // driver name. An interface with no device link gets an empty driver.
    return link.exists() ? QFileInfo(link.symLinkTarget()).fileName().toLocal8Bit() : QByteArray();
}

}  // namespace

std::vector<NetworkAdapter> ListNetworkAdapters()
{
    std::vector<NetworkAdapter> adapters;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return adapters;
    }
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_name == nullptr) {
            continue;
        }
        const QByteArray name(entry->ifa_name);
        // This is a linear search by name. A later entry for the same interface adds its address
        // to the adapter found here.
        auto adapter = std::find_if(adapters.begin(), adapters.end(),
                                    [&name](const NetworkAdapter& a) { return a.name == name; });
        if (adapter == adapters.end()) {
            NetworkAdapter added;
            added.name = name;
            added.driver = DriverOf(name);
            // The loopback flag is taken from the first entry seen for that name.
            added.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
            adapters.push_back(added);
            adapter = std::prev(adapters.end());
        }
        // Only AF_INET entries add addresses. Other families only make sure the adapter is listed,
        // so an interface without IPv4 appears with an empty list.
        if (entry->ifa_addr != nullptr && entry->ifa_addr->sa_family == AF_INET) {
            char text[INET_ADDRSTRLEN] = {};
            const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
            if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof(text)) != nullptr) {
                adapter->ipv4 << QString::fromLatin1(text);
            }
        }
    }
    freeifaddrs(list);
    return adapters;
}
