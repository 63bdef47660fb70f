// The owning chain behind the model's linked lists: the links and the owner's head pointer stay
// right through inserts at the front, middle and end and through removals, and every node is
// freed exactly once (counted by the nodes themselves).
#include "base/OwnedChain.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

int g_alive = 0;

struct TNode {
    explicit TNode(int v) : Value(v) { ++g_alive; }
    ~TNode() { --g_alive; }
    int Value;
    TNode *Dalsi = nullptr;
    TNode *Predchozi = nullptr;
};

// The values walked forward by Dalsi, checking each Predchozi on the way.
std::vector<int> Walk(TNode *head)
{
    std::vector<int> out;
    TNode *before = nullptr;
    for (TNode *n = head; n; n = n->Dalsi) {
        EXPECT_EQ(n->Predchozi, before) << n->Value;
        out.push_back(n->Value);
        before = n;
    }
    return out;
}

TEST(OwnedChain, LinksHeadAndOwnershipFollowEveryChange)
{
    {
        TNode *head = reinterpret_cast<TNode *>(0x1); // the chain starts it empty
        TOwnedChain<TNode> chain(head);
        EXPECT_EQ(head, nullptr);

        TNode *two = chain.Append(std::make_unique<TNode>(2));
        TNode *one = chain.InsertAfter(nullptr, std::make_unique<TNode>(1)); // front
        TNode *four = chain.Append(std::make_unique<TNode>(4));
        chain.InsertAfter(two, std::make_unique<TNode>(3)); // middle
        EXPECT_EQ(head, one);
        EXPECT_EQ(Walk(head), (std::vector<int>{1, 2, 3, 4}));
        EXPECT_EQ(chain.Size(), 4u);
        EXPECT_EQ(g_alive, 4);

        // Erasing the first moves the head; erasing gives the node after it.
        EXPECT_EQ(chain.Erase(one), two);
        EXPECT_EQ(head, two);
        EXPECT_EQ(chain.Erase(four), nullptr);
        EXPECT_EQ(Walk(head), (std::vector<int>{2, 3}));
        EXPECT_EQ(g_alive, 2);

        // A node taken out leaves the chain unlinked and is the caller's; a stranger is refused.
        std::unique_ptr<TNode> taken = chain.Take(two);
        ASSERT_NE(taken, nullptr);
        EXPECT_EQ(taken->Dalsi, nullptr);
        EXPECT_EQ(Walk(head), (std::vector<int>{3}));
        EXPECT_FALSE(chain.Holds(two));
        EXPECT_EQ(chain.Take(two), nullptr);
        TNode stranger(9);
        EXPECT_EQ(chain.Take(&stranger), nullptr);
        EXPECT_EQ(chain.Erase(nullptr), nullptr);
        EXPECT_EQ(g_alive, 3); // 3 in the chain, the taken 2, the stranger

        chain.Append(std::move(taken));
        chain.Append(std::make_unique<TNode>(5));
        EXPECT_EQ(Walk(head), (std::vector<int>{3, 2, 5}));
        chain.EraseFrom(head->Dalsi); // everything after the first
        EXPECT_EQ(Walk(head), (std::vector<int>{3}));
        chain.Clear();
        EXPECT_EQ(head, nullptr);
        EXPECT_EQ(g_alive, 1); // the stranger
        chain.Append(std::make_unique<TNode>(7));
    }
    EXPECT_EQ(g_alive, 0); // the chain frees what it still holds when it goes
}

// A node without Predchozi: the chain is singly linked and finds a node's predecessor by walking.
struct TSingle {
    explicit TSingle(int v) : Value(v) { ++g_alive; }
    ~TSingle() { --g_alive; }
    int Value;
    TSingle *Dalsi = nullptr;
};

std::vector<int> WalkSingle(const TSingle *head)
{
    std::vector<int> out;
    for (; head; head = head->Dalsi)
        out.push_back(head->Value);
    return out;
}

TEST(OwnedChain, SinglyLinkedNodesRelinkOnRemovalAnywhere)
{
    {
        TSingle *head = nullptr;
        TOwnedChain<TSingle> chain(head);
        TSingle *one = chain.Append(std::make_unique<TSingle>(1));
        TSingle *three = chain.Append(std::make_unique<TSingle>(3));
        chain.InsertAfter(one, std::make_unique<TSingle>(2));
        TSingle *zero = chain.InsertAfter(nullptr, std::make_unique<TSingle>(0));
        EXPECT_EQ(head, zero);
        EXPECT_EQ(WalkSingle(head), (std::vector<int>{0, 1, 2, 3}));

        EXPECT_EQ(chain.Erase(one->Dalsi), three); // the middle: its predecessor is relinked
        EXPECT_EQ(WalkSingle(head), (std::vector<int>{0, 1, 3}));
        EXPECT_EQ(chain.Erase(three), nullptr); // the last
        EXPECT_EQ(one->Dalsi, nullptr);
        std::unique_ptr<TSingle> taken = chain.Take(zero); // the first
        EXPECT_EQ(head, one);
        EXPECT_EQ(taken->Dalsi, nullptr);
        EXPECT_EQ(g_alive, 2);
        chain.Append(std::make_unique<TSingle>(4));
        chain.EraseFrom(head);
        EXPECT_EQ(head, nullptr);
        EXPECT_EQ(g_alive, 1); // the taken node
        chain.Append(std::make_unique<TSingle>(5));
    }
    EXPECT_EQ(g_alive, 0);
}

} // namespace
