#pragma once
// What the units of the grid-access library share: GDAL set up once, grid
// names from UTF-16, rasters opened for reading, and the test switches.
#include <gdal.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gridio {

// Registers GDAL's drivers once and quiets its own messages.
void ready();
// A zero-terminated UTF-16 name as UTF-8.
std::string nameOf(const char16_t* name);
// A raster opened read-only, or null.
GDALDatasetH openForReading(const std::string& name);
// A text given by the convention of the header: its length, copied with its
// terminating zero when `capacity` exceeds that length; -1 when too long.
std::int32_t giveText(const std::string& text, char* out, std::int32_t capacity);
// Puts an item into the first free place of a handle table; its handle.
template <typename T>
std::int32_t keep(std::vector<std::unique_ptr<T>>& table, std::unique_ptr<T> item)
{
    std::size_t handle = 0;
    while (handle < table.size() && table[handle])
        ++handle;
    if (handle == table.size())
        table.push_back(nullptr);
    table[handle] = std::move(item);
    return static_cast<std::int32_t>(handle);
}
// Test builds: whether the named entry point is switched to fail.
bool switchedOff(const char* entryPoint);

}  // namespace gridio
