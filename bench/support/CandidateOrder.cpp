/*
 * Maps each candidate order to a fixed lower-case name; a value outside the enumeration gives an
 * empty string.
 */
#include "CandidateOrder.h"

namespace tarvex::bench {

const char* OrderName(CandidateOrder order) {
    switch (order) {
        case CandidateOrder::FoldersFirst:
            return "folders_first";
        case CandidateOrder::ScanLevel:
            return "scan_level";
        case CandidateOrder::RandomPreorder:
            return "random_preorder";
    }
    return "";
}

}  // namespace tarvex::bench
