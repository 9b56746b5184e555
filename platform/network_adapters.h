#pragma once
// The PC's network adapters as getifaddrs() reports them, in its order, each with the kernel
// driver behind it (read from sysfs) and its IPv4 addresses.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

struct NetworkAdapter {
    QByteArray name;    // the interface name, as the kernel gives it
    QByteArray driver;  // e.g. "rndis_host"; empty for virtual interfaces such as the loopback
    bool loopback = false;
    QStringList ipv4;  // dotted form, in the order listed
};

std::vector<NetworkAdapter> ListNetworkAdapters();
