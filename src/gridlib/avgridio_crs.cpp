// Coordinate systems through GDAL's OGR: read from rasters and .prj texts,
// compared, named, and written as the ESRI WKT of a .prj.
#include "gridlib/avgridio.h"
#include "gridlib/gridio_internal.h"

#include <cpl_conv.h>
#include <cpl_string.h>
#include <ogr_srs_api.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct SrsDeleter {
    void operator()(OGRSpatialReferenceH srs) const { OSRDestroySpatialReference(srs); }
};
using Srs = std::unique_ptr<std::remove_pointer_t<OGRSpatialReferenceH>, SrsDeleter>;

// WKT2 keeps every detail of a system, so nothing is lost on its way to a map.
std::string wktOf(OGRSpatialReferenceH srs)
{
    char* wkt = nullptr;
    const char* const options[] = {"FORMAT=WKT2_2019", nullptr};
    std::string text;
    if (OSRExportToWktEx(srs, &wkt, options) == OGRERR_NONE && wkt)
        text = wkt;
    CPLFree(wkt);
    return text;
}

Srs fromWkt(const char* wkt)
{
    if (!wkt || !*wkt)
        return nullptr;
    gridio::ready();
    // WKT only: a "user input" could name a file or a URL.
    Srs srs(OSRNewSpatialReference(nullptr));
    char* text = const_cast<char*>(wkt);
    if (!srs || OSRImportFromWkt(srs.get(), &text) != OGRERR_NONE)
        return nullptr;
    return srs;
}

}  // namespace

extern "C" {

std::int32_t GridCoordinateSystem(const char16_t* name, char* wkt, std::int32_t capacity)
{
    if (gridio::switchedOff("GridCoordinateSystem"))
        return -1;
    GDALDatasetH ds = gridio::openForReading(gridio::nameOf(name));
    if (!ds)
        return -1;
    std::string text;
    if (OGRSpatialReferenceH srs = GDALGetSpatialRef(ds))
        text = wktOf(srs);
    GDALClose(ds);
    return gridio::giveText(text, wkt, capacity);
}

std::int32_t PrjCoordinateSystem(const char* prj, char* wkt, std::int32_t capacity)
{
    if (gridio::switchedOff("PrjCoordinateSystem") || !prj)
        return -1;
    gridio::ready();
    // The driver reads the file as lines, without their line ends.
    std::vector<std::string> lines;
    std::string line;
    for (const char* p = prj; *p; ++p) {
        if (*p == '\n' || *p == '\r') {
            if (*p == '\r' && p[1] == '\n')
                ++p;
            lines.push_back(line);
            line.clear();
        } else {
            line += *p;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    std::vector<char*> list;
    for (std::string& l : lines)
        list.push_back(l.data());
    list.push_back(nullptr);
    Srs srs(OSRNewSpatialReference(nullptr));
    if (!srs || lines.empty() || OSRImportFromESRI(srs.get(), list.data()) != OGRERR_NONE)
        return -1;
    const std::string text = wktOf(srs.get());
    return text.empty() ? -1 : gridio::giveText(text, wkt, capacity);
}

std::int32_t SameCoordinateSystem(const char* wktA, const char* wktB)
{
    if (gridio::switchedOff("SameCoordinateSystem"))
        return -1;
    const Srs a = fromWkt(wktA), b = fromWkt(wktB);
    if (!a || !b)
        return -1;
    return OSRIsSame(a.get(), b.get()) ? 1 : 0;
}

std::int32_t CoordinateSystemName(const char* wkt, char* name, std::int32_t capacity)
{
    if (gridio::switchedOff("CoordinateSystemName"))
        return -1;
    const Srs srs = fromWkt(wkt);
    if (!srs)
        return -1;
    const char* text = OSRGetName(srs.get());
    return gridio::giveText(text ? text : "", name, capacity);
}

std::int32_t CoordinateSystemPrj(const char* wkt, char* prj, std::int32_t capacity)
{
    if (gridio::switchedOff("CoordinateSystemPrj"))
        return -1;
    const Srs srs = fromWkt(wkt);
    if (!srs)
        return -1;
    // What the ASCII-grid driver does when it writes a grid: morph to ESRI,
    // then the default WKT of the morphed system.
    if (OSRMorphToESRI(srs.get()) != OGRERR_NONE)
        return -1;
    char* text = nullptr;
    std::string out;
    if (OSRExportToWkt(srs.get(), &text) == OGRERR_NONE && text)
        out = text;
    CPLFree(text);
    return out.empty() ? -1 : gridio::giveText(out, prj, capacity);
}

}  // extern "C"
