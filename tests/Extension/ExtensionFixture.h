// Fixture of the extension tests: reports captured, the test library's folder as the program directory, packages
// read from chunks the writer builds, and the test library's own cells read through the host loader.
#pragma once

#include "DataFile/DataFile.h"
#include "Extension/Extension_Dll.h"
#include "Extension/Extension_Interface.h"
#include "Extension/Extension_Main.h"
#include "Extension/Extension_Package.h"
#include "Host/Dll/Dll.h"
#include "Base/LoadSave.h"
#include "lib/GameDataWriter.h"
#include "support/Values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Value = ScopedValue;

class ExtensionTest : public ::testing::Test, public ReportCapture
{
  protected:
    void SetUp() override
    {
        StartCapture();
        Extension_Reset();
        Extension_RegisterInterpreterCalls(); // what the runner's start-up fills: the interpreter reaches extensions
        LoadSave_SetProgramDirectory(PW_TEST_EXTENSION_DIR);
    }
    void TearDown() override
    {
        Extension_Reset();
        LoadSave_ForgetGrants(); // libraries may grant paths through the interface
        LoadSave_SetProgramDirectory("");
        StopCapture();
    }

    // Reads the EXTN chunk of the writer's file into the package table; the image is kept for the test's length.
    bool ReadPackages(std::vector<std::optional<gamedata::ExtensionPackageDesc>> packages, DataError* error = nullptr)
    {
        gamedata::GameDataWriter w(15);
        w.extensions = std::move(packages);
        m_image = w.Build();
        return ReadImage(error);
    }
    bool ReadImage(DataError* error = nullptr)
    {
        DataImage image(m_image.data(), m_image.size());
        DataContainer container;
        DataError e;
        if (!DataFile_ReadContainer(image, container, e)) return false;
        const DataChunk* chunk = container.Find(DataTags::EXTN);
        if (!chunk) return false;
        const bool ok = ReadExtensionChunk(image, *chunk, e);
        if (error) *error = e;
        return ok;
    }

    // A cell of the test library (it is loaded once per process, so the engine's handle and this one agree).
    template <class T> static T* Cell(const char* name)
    {
        std::string error;
        int code = 0;
        static void* module =
            Host::DllOpen(std::string(PW_TEST_EXTENSION_DIR) + "/libpw_test_extension.so", error, code);
        return static_cast<T*>(Host::DllSymbol(module, name));
    }

    std::vector<uint8_t> m_image;
};

// A package over the test library with the given functions.
inline gamedata::ExtensionPackageDesc TestPackage(std::vector<std::optional<gamedata::ExtensionFunctionDesc>> functions,
                                                  std::string library = "pw_test_extension.dll")
{
    gamedata::ExtensionPackageDesc p;
    p.identifier = "test.package";
    p.name = "TestPackage";
    p.version = "1.2.3";
    gamedata::ExtensionFileDesc file;
    file.name = std::move(library);
    file.functions = std::move(functions);
    p.files.push_back(std::move(file));
    return p;
}

inline gamedata::ExtensionFunctionDesc Function(std::string name, int32_t id, std::string external,
                                                std::vector<int32_t> types, int32_t returnType = 2)
{
    gamedata::ExtensionFunctionDesc f;
    f.name = std::move(name);
    f.id = id;
    f.externalName = std::move(external);
    f.argumentTypes = std::move(types);
    f.returnType = returnType;
    return f;
}
