#pragma once

#include <QString>

namespace tarvex {

// The bash completion of tarvex-batch, made from a script whose logic is written out
// (data/tarvex-batch.bash-completion.in) and BatchOptionTable: the script's placeholders become
// the table's long options, the arms of its case over the option before the cursor (file names,
// directory names, the words of a value, nothing), and the options whose value ends in a disc
// preset, whose presets come from DiscPresets.
class CompletionScript {
public:
    // The script, or an empty text when a placeholder is missing.
    static QString Fill(const QString& script);

    static constexpr const char* kOptions = "@TARVEX_OPTIONS@";
    static constexpr const char* kCases = "        # @TARVEX_VALUE_CASES@";
    static constexpr const char* kCapacityOptions = "@TARVEX_CAPACITY_OPTIONS@";
};

}  // namespace tarvex
