// failed = recordtable_merge(outfile, shardfile1, shardfile2, ...) or
// (outfile, {shardfile1, ...}): the shard files of one recordtable run
// joined into one table, by the record-set engine (core/tables/).
#include <string>
#include <vector>

#include "host_api.h"
#include "table_gateway.h"
#include "tables/record_table.h"

using namespace table_gateway;

namespace {

const char* const WHO = "recordtable_merge";

// The names: char rows, or cells of them, in order.
std::vector<std::string> shardNames(int nrhs, const mxArray* prhs[])
{
    std::vector<std::string> files;
    for (int k = 1; k < nrhs; ++k) {
        std::string name;
        if (charText(prhs[k], name)) {
            files.push_back(name);
            continue;
        }
        if (!mxIsCell(prhs[k])) {
            refuseArguments(WHO, "the shard files must be given as names.");
        }
        const int n = static_cast<int>(mxGetM(prhs[k]) * mxGetN(prhs[k]));
        for (int i = 0; i < n; ++i) {
            const mxArray* cell = mxGetCell(prhs[k], i);
            if (cell == nullptr || !charText(cell, name)) {
                refuseArguments(WHO, "the shard files must be given as names.");
            }
            files.push_back(name);
        }
    }
    if (files.empty()) {
        refuseArguments(WHO, "no shard files given.");
    }
    return files;
}

TableSummary merge(int nrhs, const mxArray* prhs[], const TableOutput& output)
{
    std::string outfile;
    if (nrhs < 2 || !charText(prhs[0], outfile)) {
        refuseArguments(WHO, "give the output file, then the shard files.");
    }
    return mergeShards(WHO, outfile, shardNames(nrhs, prhs), output);
}

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    serve(WHO, nlhs, plhs, nrhs, prhs, merge);
}
