// Fixture of the sequence tests: a fresh collector world (global object and container) and empty sequence tables.
#pragma once

#include "Code/ObjectTestFixture.h"
#include "Sequence/Sequence_Curves.h"
#include "Sequence/Sequence_Sequence.h"

class SequenceTest : public ObjectTest
{
  protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        MakeWorld();
        SequencePath_Reset();
    }
    void TearDown() override
    {
        Sequence_FreeAll();
        SequencePath_Reset();
        ObjectTest::TearDown();
    }
};
