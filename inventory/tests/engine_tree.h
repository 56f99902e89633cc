// Test support for the engine: a record tree built straight into the record
// store, in pre-order with subtree sizes, without walking a disk; and a
// fixture with drive C: on a temporary directory and empty resolution tables.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <windows.h>
#include <winplat/test/kernel.h>

#include "engine/module_refs.h"
#include "engine/record_store.h"
#include "kelvane_state.h"
#include "tests/temp_dir.h"

namespace kelvane_testing {

// Records are appended in the order of the calls; folder() opens a folder (a
// drive when it is opened below the root) that end() closes.
class RecordTree {
public:
    RecordTree()
    {
        ReleaseRecordStore();
        ok_ = NewArenaBlock(&arenaHead, 0) == 0 && NewRecordIndex() == 0;
        RecordRef root = currentSlot;
        FileRecord* rec = RecordFrom(root);
        rec->attrib = _A_SUBDIR | ATTRIB_ROOTDRIVE;
        std::strcpy(rec->name, "Search");
        AppendRecord(root);
        open_.push_back(0);
    }

    WORD folder(const char* name)
    {
        bool drive = open_.size() == 1;
        WORD n = add(name, drive ? _A_SUBDIR | ATTRIB_ROOTDRIVE : _A_SUBDIR, KIND_FOLDER, "");
        open_.push_back(n);
        return n;
    }
    void end() { open_.pop_back(); }

    WORD file(const char* name, WORD kind = KIND_UNREAD, const char* module = "", DWORD size = 0)
    {
        WORD n = add(name, _A_ARCH, kind, module);
        RecordAt(n)->size = size;
        return n;
    }

    // Ends the append phase; records are read by number from here on.
    void finish() { ok_ = ok_ && CloseRecordIndex() == 0; }
    bool ok() const { return ok_; }

private:
    WORD add(const char* name, BYTE attrib, WORD kind, const char* module)
    {
        RecordRef slot = TakeRecordSlot();
        ok_ = ok_ && slot != RECORD_NOMEMORY && AppendRecord(slot) == 0;
        if (!ok_)
            return 0;
        FileRecord* rec = RecordFrom(slot);
        rec->parent = RecordRefAt(open_.back());
        rec->attrib = attrib;
        rec->kind = kind;
        // The slot is zero-filled: the copies stay NUL-terminated.
        std::memcpy(rec->name, name, strnlen(name, sizeof rec->name - 1));
        std::memcpy(rec->moduleName, module, strnlen(module, sizeof rec->moduleName - 1));
        for (size_t i = 1; i < open_.size(); ++i)
            ++RecordAt(open_[i])->childCount;
        return static_cast<WORD>(recordCount - 1);
    }

    std::vector<WORD> open_;
    bool ok_ = true;
};

// Drive C: on a temporary directory, a fresh ReferenceTable, MissingNameStore
// and empty SearchList, and no known system modules.
class EngineTest : public winplat::testing::KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        home.make_dir("c");
        write_platform_ini("[Drives]\nC=" + (home / "c") + ",fixed\n");
        listedCount = 0;
        for (SystemModule& module : SystemModuleTable)
            module.record = 0;
        ASSERT_EQ(NewReferenceTable(), 0);
        ASSERT_EQ(NewMissingNameStore(), 0);
        ASSERT_EQ(NewSearchList(), 0);
    }

    void TearDown() override
    {
        winplat::test::fail_nth_allocation(0);
        FreeModuleTables();
        ReleaseRecordStore();
        for (SystemModule& module : SystemModuleTable)
            module.record = 0;
        listedCount = 0;
        KernelTest::TearDown();
    }

    // Host path of a DOS path below C:\ ("APP\\APP.EXE").
    std::string on_c(const std::string& dos_relative) const
    {
        std::string host = dos_relative;
        for (char& c : host)
            if (c == '\\')
                c = '/';
        return home / ("c/" + host);
    }

    // The pairs of the ReferenceTable as (from, to) values.
    static std::vector<std::pair<WORD, WORD>> pairs()
    {
        std::vector<std::pair<WORD, WORD>> out;
        for (DWORD i = 0; i < referenceCount; ++i)
            out.emplace_back(ReferenceTable[i].fromRecord, ReferenceTable[i].toValue);
        return out;
    }
};

}  // namespace kelvane_testing
