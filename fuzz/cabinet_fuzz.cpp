// The simulated device's installer input: any bytes as a cabinet, and the same bytes as the
// provisioning document inside one.
#include "sim/cabinet.h"
#include "sim/provisioning.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    std::vector<CabinetFile> files;
    QString error;
    if (ReadCabinet(bytes, files, error)) {
        for (const CabinetFile& file : files) {
            ProvisioningPlan plan;
            ParseProvisioning(file.data, plan, error);
        }
    }
    ProvisioningPlan plan;
    ParseProvisioning(bytes, plan, error);
    return 0;
}
