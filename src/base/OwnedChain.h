// An owning list for the model's chains: nodes that link to each other (`Dalsi` the next, and in
// doubly linked chains `Predchozi` the one before) and are walked by those links all over the
// code. The chain owns every node it holds and keeps the links and its owner's head pointer (the
// name the code walks from) right; nothing else links, unlinks or frees a node. A node type
// without `Predchozi` makes a singly linked chain; a list whose next link has another name tells
// the chain through its own Links type.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

// The link to the next node, as the model's chains name it.
template <class T>
struct TChainLinks {
    static T *&Next(T *node) { return node->Dalsi; }
};

template <class T, class Links = TChainLinks<T>>
class TOwnedChain {
    // Asked inside the operations, where T is complete.
    static constexpr bool doubly()
    {
        return requires(T * n) { n->Predchozi; };
    }

public:
    // head: the owner's pointer to the first node, kept by the chain.
    explicit TOwnedChain(T *&head) : head_(head) { head_ = nullptr; }
    ~TOwnedChain() { Clear(); }
    TOwnedChain(const TOwnedChain &) = delete;
    TOwnedChain &operator=(const TOwnedChain &) = delete;

    T *First() const { return head_; }
    std::size_t Size() const { return nodes_.size(); }
    bool Holds(const T *node) const { return find(node) != nodes_.end(); }

    // Takes the node and links it after prev (at the front when prev is null); the node.
    T *InsertAfter(T *prev, std::unique_ptr<T> node)
    {
        T *n = node.get();
        nodes_.push_back(std::move(node));
        Links::Next(n) = prev ? Links::Next(prev) : head_;
        if constexpr (doubly()) {
            n->Predchozi = prev;
            if (Links::Next(n))
                Links::Next(n)->Predchozi = n;
        }
        if (prev)
            Links::Next(prev) = n;
        else
            head_ = n;
        return n;
    }
    // Links the node at the end; the node.
    T *Append(std::unique_ptr<T> node)
    {
        T *last = head_;
        while (last && Links::Next(last))
            last = Links::Next(last);
        return InsertAfter(last, std::move(node));
    }

    // Unlinks the node and hands it back (null for a node the chain does not hold).
    std::unique_ptr<T> Take(T *node)
    {
        const auto it = find(node);
        if (it == nodes_.end())
            return nullptr;
        std::unique_ptr<T> owned = std::move(*it);
        nodes_.erase(it);
        T *prev = nullptr;
        if constexpr (doubly()) {
            prev = node->Predchozi;
            if (Links::Next(node))
                Links::Next(node)->Predchozi = prev;
            node->Predchozi = nullptr;
        } else {
            for (T *p = head_; p != node; p = Links::Next(p))
                prev = p;
        }
        if (prev)
            Links::Next(prev) = Links::Next(node);
        else
            head_ = Links::Next(node);
        Links::Next(node) = nullptr;
        return owned;
    }
    // Unlinks and frees the node; the node that followed it.
    T *Erase(T *node)
    {
        T *next = node ? Links::Next(node) : nullptr;
        Take(node);
        return next;
    }
    // Frees every node from `from` on (the whole chain when null is the first node).
    void EraseFrom(T *from)
    {
        while (from)
            from = Erase(from);
    }
    void Clear()
    {
        head_ = nullptr;
        nodes_.clear();
    }

private:
    typename std::vector<std::unique_ptr<T>>::iterator find(const T *node)
    {
        return std::find_if(nodes_.begin(), nodes_.end(),
                            [node](const std::unique_ptr<T> &p) { return p.get() == node; });
    }
    typename std::vector<std::unique_ptr<T>>::const_iterator find(const T *node) const
    {
        return std::find_if(nodes_.begin(), nodes_.end(),
                            [node](const std::unique_ptr<T> &p) { return p.get() == node; });
    }

    T *&head_;
    std::vector<std::unique_ptr<T>> nodes_; // ownership; the order is the links'
};
