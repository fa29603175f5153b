/*
 * Builds fixture files in a temporary directory and runs one regression over them. The grids are
 * ESRI ASCII text, and the point files pair a column map with a semicolon-separated table.
 * regressOnThreeGrids relies on those point files being in place, with roles in the same order as
 * temp.txt.
 */
#include "support/workspace.h"

#include <sstream>

namespace tolvar::test {

void writeGrid(const TempDir& dir, const std::string& name, int ncols, int nrows, double xll,
               double yll, double cellsize, const std::string& nodata,
               const std::function<std::string(int row, int col)>& value)
{
    std::ostringstream out;
    // Header keys follow the ESRI ASCII grid layout, every line ended by CR LF.
    out << "ncols " << ncols << "\r\nnrows " << nrows << "\r\nxllcorner " << xll
        << "\r\nyllcorner " << yll << "\r\ncellsize " << cellsize << "\r\nNODATA_value " << nodata
        << "\r\n";
    for (int r = 1; r <= nrows; ++r) {
        // Every cell, the last included, is followed by a space.
        for (int c = 1; c <= ncols; ++c)
            out << value(r, c) << ' ';
        out << "\r\n";
    }
    dir.write(name, out.str());
}

void writePointFiles(const TempDir& dir, const std::vector<TestPoint>& points)
{
    // Each line maps a role to its column in temp.csv, counting ID as column 0, so XCOORD is 1 and
    // MHW is 3. Roles with no column carry -1.
    dir.write("temp.txt", "3 MHW\r\n4 sdMHW\r\n5 MSW\r\n6 sdMSW\r\n-1 no MLW found\r\n"
                          "-1 no SDMLW found\r\n-1 no STRATA found\r\n1 XCOORD\r\n2 YCOORD\r\n");
    std::ostringstream csv;
    csv << "ID;XCOORD;YCOORD;MHW;sdMHW;MSW;sdMSW;\r\n";
    for (const TestPoint& p : points)
        csv << p.id << ';' << p.x << ';' << p.y << ';' << p.mhw << ';' << p.sdmhw << ';' << p.msw
            << ';' << p.sdmsw << ";\r\n";
    dir.write("temp.csv", csv.str());
}

RegressionOutcome regressOnThreeGrids(AppState& state, const std::string& strata, const std::string& aux1,
                                      const std::string& aux2)
{
    state.grids.registry.startUp();
    state.grids.registry.addVariable(state.session.fb());
    // The strata grid goes in slot 0 and the auxiliary grids in slots 1 and 2.
    state.grids.registry.attachBatchGrid(0, strata);
    state.grids.registry.attachBatchGrid(1, aux1);
    state.grids.registry.attachBatchGrid(2, aux2);
    InitGridProps(state.grids.GridProps);
    RegressionSettings s;
    s.mxwChecked = {true, true, false};
    s.weighted = true;
    // Nine role texts in temp.txt's order, left empty for the three roles that temp.txt marks -1.
    s.roleTexts = {"MHW", "sdMHW", "MSW", "sdMSW", "", "", "", "XCOORD", "YCOORD"};
    return runRegression(state, s);
}

}  // namespace tolvar::test
