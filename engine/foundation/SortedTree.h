#pragma once
// The engine's one ordered container: a red-black tree whose nodes also count the nodes below them,
// so that the node at a position is found in logarithmic time. Equal keys are allowed; where a new
// node compares equal to one on its way down, RandomBit() decides its side (1 left, 0 right), so
// equal keys stand in an order chosen at random and the number of bits drawn is part of the
// contract. Nodes come from the block pools. Main thread only.
//
// Walking: Next(cursor)/Prev(cursor) return the node at the cursor and move the cursor on before
// returning, so the node just returned may be erased. Erasing through a plain cursor leaves other
// cursors on that node dangling; TSafeTree keeps its iterators off erased nodes.

#include "engine/foundation/BlockPool.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

class TSortedTree;

// A node; the instance's node types derive from it and add the payload. Deleting a node returns
// it to the block pools under its own (dynamic) byte size.
struct TTreeNode {
    TTreeNode* parent = nullptr;
    TTreeNode* left = nullptr;
    TTreeNode* right = nullptr;
    // Bit 0: red. Bits 1..31: nodes in the subtree rooted here, itself included.
    uint32_t sizeColour = 0;

    TTreeNode() = default;
    TTreeNode(const TTreeNode&) = delete; // links would be shared
    TTreeNode& operator=(const TTreeNode&) = delete;
    virtual ~TTreeNode() = default;

    static void* operator new(size_t size) { return AllocNode(size); }
    static void operator delete(void* p, size_t size) { FreeNode(p, size); }

    int32_t Size() const { return int32_t(sizeColour >> 1); }
    void SetSize(int32_t size) { sizeColour = (uint32_t(size) << 1) | (sizeColour & 1u); }
    bool IsRed() const { return (sizeColour & 1u) != 0; }
    void SetRed(bool red) { sizeColour = (sizeColour & ~1u) | (red ? 1u : 0u); }
};

// Nodes a tree may hold; inserting one more throws XRangeException.
constexpr int32_t kSortedTreeMaxCount = 0x7FFFFFFF;

class TSortedTree {
public:
    TSortedTree();
    TSortedTree(const TSortedTree&) = delete; // nodes point at this tree's nil node
    TSortedTree& operator=(const TSortedTree&) = delete;
    virtual ~TSortedTree();

    // -1, 0 or 1: a before, equal to, after b.
    virtual int CompareNodes(const TTreeNode* a, const TTreeNode* b) const = 0;
    // A new, prepared, unlinked node holding a copy of the node's payload.
    virtual TTreeNode* CloneNode(const TTreeNode* node) const = 0;

    // Prepares a fresh node: links to nil, size 1, black.
    void InitNode(TTreeNode* node) const;
    // Links a prepared node in and returns it. Throws XRangeException (node not linked, not
    // destroyed) when the tree is full.
    TTreeNode* Insert(TTreeNode* node);
    // Unlinks and destroys the node.
    void Erase(TTreeNode* node);
    // Destroys every node.
    void Clear();
    // Makes this tree a copy of other; on a failure the old contents are put back.
    void Assign(const TSortedTree& other);

    int32_t Count() const { return mCount; }
    bool IsEmpty() const { return mCount == 0; }
    // First/last node, or null when empty.
    TTreeNode* First() const { return mCount ? mFirst : nullptr; }
    TTreeNode* Last() const { return mCount ? mLast : nullptr; }
    // Returns the node at the cursor and moves the cursor to its successor (null after the last).
    TTreeNode* Next(TTreeNode*& cursor) const;
    TTreeNode* Prev(TTreeNode*& cursor) const;
    // The node at 0-based position i, or null outside 0..count-1.
    TTreeNode* At(int32_t i) const;
    // The node's 0-based position, or -1 when it is not in this tree.
    int32_t IndexOf(const TTreeNode* node) const;

    // In-order neighbours (nil when none) and the extreme nodes below a node.
    TTreeNode* Successor(TTreeNode* node) const;
    TTreeNode* Predecessor(TTreeNode* node) const;
    TTreeNode* Leftmost(TTreeNode* node) const;
    TTreeNode* Rightmost(TTreeNode* node) const;

    bool IsNil(const TTreeNode* node) const { return node == &mNil; }
    TTreeNode* Nil() const { return const_cast<TTreeNode*>(&mNil); }
    TTreeNode* Root() const { return mRoot; }

    // Checks links, the red-black rules, every subtree size, first/last and count. On failure
    // returns false and says why. For tests and debug checks.
    bool CheckInvariants(std::string* why = nullptr) const;

protected:
    // Binary search: cmp(node) gives the probe's order against the node (-1 go left, 1 go right);
    // the first node met that compares equal, or null.
    template <class Cmp>
    TTreeNode* Search(Cmp&& cmp) const {
        TTreeNode* node = mRoot;
        while (!IsNil(node)) {
            int c = cmp(node);
            if (c == 0)
                return node;
            node = c < 0 ? node->left : node->right;
        }
        return nullptr;
    }

private:
    void RotateLeft(TTreeNode* x);
    void RotateRight(TTreeNode* x);
    void InsertFixup(TTreeNode* z);
    void EraseFixup(TTreeNode* x);
    void Transplant(TTreeNode* u, TTreeNode* v);
    void DestroySubtree(TTreeNode* node);

    int32_t mCount = 0;
    TTreeNode* mRoot;
    TTreeNode* mFirst;
    TTreeNode* mLast;
    TTreeNode mNil;
};

template <class T>
struct TTreeNodeOf : TTreeNode {
    T value;
    explicit TTreeNodeOf(const T& v) : value(v) {}
};

// The ascending three-way order used by the typed instances; pointers compare as unsigned addresses.
template <class T>
struct TAscendingOrder {
    int operator()(const T& a, const T& b) const { return a < b ? -1 : (b < a ? 1 : 0); }
};
template <class T>
struct TAscendingOrder<T*> {
    int operator()(T* a, T* b) const {
        auto x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
};

// The typed tree: the element type is fixed and the derived type supplies the key comparison.
template <class T>
class TKeyedTree : public TSortedTree {
public:
    using Node = TTreeNodeOf<T>;
    using TSortedTree::Next;
    using TSortedTree::Prev;

    virtual int CompareKeys(const T& a, const T& b) const = 0;

    int CompareNodes(const TTreeNode* a, const TTreeNode* b) const final {
        return CompareKeys(static_cast<const Node*>(a)->value, static_cast<const Node*>(b)->value);
    }
    TTreeNode* CloneNode(const TTreeNode* node) const override { return NewNode(static_cast<const Node*>(node)->value); }

    // A prepared, unlinked node holding a copy of value.
    Node* NewNode(const T& value) const {
        Node* node = new Node(value);
        InitNode(node);
        return node;
    }
    // Inserts a copy of value; returns its node.
    Node* InsertValue(const T& value) {
        Node* node = NewNode(value);
        try {
            Insert(node);
        } catch (...) {
            delete node;
            throw;
        }
        return node;
    }
    Node* InsertPair(const T& value) { return InsertValue(value); }

    // The first node met whose payload compares equal to probe, or null.
    Node* Find(const T& probe) const {
        return static_cast<Node*>(
            Search([&](const TTreeNode* n) { return CompareKeys(probe, static_cast<const Node*>(n)->value); }));
    }

    Node* FirstNode() const { return static_cast<Node*>(First()); }
    Node* LastNode() const { return static_cast<Node*>(Last()); }
    Node* NodeAt(int32_t i) const { return static_cast<Node*>(At(i)); }
    Node* Next(Node*& cursor) const {
        TTreeNode* c = cursor;
        Node* node = static_cast<Node*>(TSortedTree::Next(c));
        cursor = static_cast<Node*>(c);
        return node;
    }
    Node* Prev(Node*& cursor) const {
        TTreeNode* c = cursor;
        Node* node = static_cast<Node*>(TSortedTree::Prev(c));
        cursor = static_cast<Node*>(c);
        return node;
    }

    // Destroys a tree held by pointer and clears the pointer; null is ignored.
    template <class Tree>
    static void DeleteOwned(Tree*& tree) {
        delete tree;
        tree = nullptr;
    }

    // Range-for over the payloads in order. Erasing the current node inside the loop is safe.
    class Iterator {
    public:
        Iterator(const TKeyedTree* tree, TTreeNode* node) : mTree(tree), mNode(node) {
            mNext = node;
            Advance();
        }
        T& operator*() const { return static_cast<Node*>(mNode)->value; }
        Iterator& operator++() {
            Advance();
            return *this;
        }
        bool operator!=(const Iterator& other) const { return mNode != other.mNode; }

    private:
        void Advance() { mNode = mNext ? mTree->TSortedTree::Next(mNext) : nullptr; }
        const TKeyedTree* mTree;
        TTreeNode* mNode;
        TTreeNode* mNext = nullptr;
    };
    Iterator begin() const { return Iterator(this, First()); }
    Iterator end() const { return Iterator(this, nullptr); }
};

// A tree of T in the order of a three-way functor.
template <class T, class Order = TAscendingOrder<T>>
class TOrderedTree : public TKeyedTree<T> {
public:
    int CompareKeys(const T& a, const T& b) const override { return Order()(a, b); }
};

// {key, value} elements, keyed by the leading field.
template <class K, class V>
struct TKeyValue {
    K key;
    V value;
};

template <class K, class V, class Order = TAscendingOrder<K>>
class TKeyMap : public TKeyedTree<TKeyValue<K, V>> {
public:
    using Base = TKeyedTree<TKeyValue<K, V>>;
    using Node = typename Base::Node;

    int CompareKeys(const TKeyValue<K, V>& a, const TKeyValue<K, V>& b) const override { return Order()(a.key, b.key); }
    // The first node met with this key, or null.
    Node* FindKey(const K& key) const {
        return static_cast<Node*>(
            this->Search([&](const TTreeNode* n) { return Order()(key, static_cast<const Node*>(n)->value.key); }));
    }
    Node* InsertKeyValue(const K& key, const V& value) { return this->InsertValue({key, value}); }
};

// ---------------------------------------------------------------------------------------------
// The safe tree: iterators registered with their tree are moved off a node before it is erased.

class TSafeTreeIteratorBase;

// The registry of one safe tree's live iterators, ordered by address.
class TSafeTreeRegistry {
public:
    void Enter(TSafeTreeIteratorBase* iterator);
    void Leave(TSafeTreeIteratorBase* iterator);
    // Moves every registered iterator standing on node to next.
    void MoveOff(TTreeNode* node, TTreeNode* next);
    // Leaves every iterator still registered unattached and at the end (the tree is going).
    void DetachAll();
    int32_t Count() const { return mIterators.Count(); }

private:
    TOrderedTree<TSafeTreeIteratorBase*> mIterators;
};

class TSafeTreeIteratorBase {
public:
    TTreeNode* NodePtr() const { return mNode; }
    bool AtEnd() const { return mNode == nullptr; }

protected:
    TSafeTreeIteratorBase(TTreeNode* node, TSafeTreeRegistry* registry) : mNode(node), mRegistry(registry) {
        if (mRegistry)
            mRegistry->Enter(this);
    }
    TSafeTreeIteratorBase(const TSafeTreeIteratorBase& other) : TSafeTreeIteratorBase(other.mNode, other.mRegistry) {}
    TSafeTreeIteratorBase& operator=(const TSafeTreeIteratorBase& other) {
        if (mRegistry != other.mRegistry) {
            if (mRegistry)
                mRegistry->Leave(this);
            mRegistry = other.mRegistry;
            if (mRegistry)
                mRegistry->Enter(this);
        }
        mNode = other.mNode;
        return *this;
    }
    ~TSafeTreeIteratorBase() {
        if (mRegistry)
            mRegistry->Leave(this);
    }

    TTreeNode* mNode;
    TSafeTreeRegistry* mRegistry;
    friend class TSafeTreeRegistry;
};

template <class T, class Order>
class TSafeTree;

template <class T, class Order = TAscendingOrder<T>>
class TSafeTreeIterator : public TSafeTreeIteratorBase {
public:
    using Tree = TSafeTree<T, Order>;
    using Node = typename Tree::Node;

    // An unattached iterator at the end.
    TSafeTreeIterator() : TSafeTreeIteratorBase(nullptr, nullptr) {}
    TSafeTreeIterator(const TSafeTreeIterator&) = default;
    TSafeTreeIterator& operator=(const TSafeTreeIterator&) = default;

    Node* Get() const { return static_cast<Node*>(mNode); }
    T& operator*() const { return Get()->value; }
    T* operator->() const { return &Get()->value; }

    // A registered copy of the old position; this iterator moves to the next node (null after last).
    TSafeTreeIterator PostIncrement() {
        TSafeTreeIterator old = *this;
        if (mNode)
            mTree->TSortedTree::Next(mNode);
        return old;
    }
    TSafeTreeIterator& operator++() {
        if (mNode)
            mTree->TSortedTree::Next(mNode);
        return *this;
    }

private:
    friend Tree;
    TSafeTreeIterator(const Tree* tree, TTreeNode* node)
            : TSafeTreeIteratorBase(node, tree ? tree->mRegistry : nullptr), mTree(tree) {}
    const Tree* mTree = nullptr;
};

template <class T, class Order = TAscendingOrder<T>>
class TSafeTree : public TOrderedTree<T, Order> {
public:
    using Node = typename TOrderedTree<T, Order>::Node;
    using Iterator = TSafeTreeIterator<T, Order>;

    TSafeTree() : mRegistry(new TSafeTreeRegistry) {}
    // Iterators should be gone before the tree; any left are detached and stand at the end.
    ~TSafeTree() override {
        mRegistry->DetachAll();
        delete mRegistry;
    }

    // A registered iterator on the first node (at the end when empty).
    Iterator Begin() const { return Iterator(this, this->First()); }
    // An iterator on the node holding key; a node holding key is inserted when none has it.
    Iterator FindOrInsert(const T& key) {
        Node* node = this->Find(key);
        if (!node)
            node = this->InsertValue(key);
        return Iterator(this, node);
    }
    // Erases the iterator's node; every iterator on it (this one included) moves to the next node.
    void Erase(Iterator it) {
        TTreeNode* node = it.NodePtr();
        if (!node)
            return;
        TTreeNode* next = this->Successor(node);
        mRegistry->MoveOff(node, this->IsNil(next) ? nullptr : next);
        TSortedTree::Erase(node);
    }
    using TSortedTree::Erase;
    // Erases every node through iterators, first to last.
    void Clear() {
        while (this->Count() > 0)
            Erase(Begin());
    }
    int32_t LiveIterators() const { return mRegistry->Count(); }

private:
    friend Iterator;
    TSafeTreeRegistry* mRegistry;
};
