// The pending request list: ids, the order of posted events, what a dropped list frees.
#include "IOTestFixture.h"

#include "Buffer/IBuffer.h"
#include "Support/DS_Map.h"

// Puts records on the pending list, directly and by posting events, and checks their order and
// what Async_DropPending frees with them. A record made directly goes to the head and a posted one
// to the tail. Dropping a record frees its maps, and its posted buffer too unless something still
// refers to that buffer.
TEST_F(IOTest, PostedEventsQueueInOrderAfterRequestsAndDropFreesTheirMaps)
{
    const int32_t first = Async_NextId();
    auto* request = new HTTP_REQ_CONTEXT("http://x/", 16, nullptr, nullptr, nullptr, false);
    EXPECT_EQ(request->id, first);
    EXPECT_EQ(request->data[15], 0xFF);
    const DsMapTriple one[] = {{"n", 1, nullptr}};
    Async_PostEvent(DsMap_Create(1, one), 62);
    const int32_t buffer = Buffer_Create(8, 0, 1);
    Async_PostEventWithBuffer(DsMap_Create(1, one), buffer, 65);
    new HTTP_REQ_CONTEXT(nullptr, 0, nullptr, nullptr, nullptr, false); // requests go to the head

    std::vector<int32_t> ids;
    for (HTTP_REQ_CONTEXT* r = g_HttpRequests; r; r = r->next)
        ids.push_back(r->id - first);
    // Requests 0 and 3 each went to the head, and events 1 and 2 to the tail, which gives 3, 0, 1,
    // 2.
    EXPECT_EQ(ids, (std::vector<int32_t>{3, 0, 1, 2}));
    EXPECT_EQ(g_HttpRequests->next->next->status.load(), HTTP_STATUS_FINISHED);
    EXPECT_EQ(DS_CountMaps(nullptr, nullptr), 6) << "two posted maps and four header maps";

    Async_DropPending();
    EXPECT_EQ(Async_PendingCount(), 0);
    EXPECT_EQ(DS_CountMaps(nullptr, nullptr), 0);
    EXPECT_EQ(Buffer_Get(buffer), nullptr) << "a posted buffer is freed with its record";
}

TEST_F(IOTest, APostedBufferStillReferredToOutlivesItsRecord)
{
    const int32_t buffer = Buffer_Create(8, 0, 1);
    Buffer_Get(buffer)->m_refCount = 1; // as a buffer sound made from it holds it
    const DsMapTriple one[] = {{"n", 1, nullptr}};
    Async_PostEventWithBuffer(DsMap_Create(1, one), buffer, 65);
    Async_DropPending();
    ASSERT_NE(Buffer_Get(buffer), nullptr);
    // The buffer is now the test's to free, so it clears the count it set.
    Buffer_Get(buffer)->m_refCount = 0;
    Buffer_Free(buffer);
}
