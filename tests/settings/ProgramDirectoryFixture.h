#pragma once

#include "IniFileFixture.h"
#include "settings/ProgramDirectory.h"

namespace tarvex::test {

// Makes the test's temporary directory the program's directory, and restores the real one after.
class ProgramDirectoryFixture : public IniFileFixture {
protected:
    void SetUp() override { ProgramDirectory::SetOverride(dir_.path()); }
    void TearDown() override { ProgramDirectory::SetOverride(QString()); }
};

}  // namespace tarvex::test
