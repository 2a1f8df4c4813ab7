/*
 * Implements a red-black tree whose nodes carry subtree sizes, plus the registry that moves live
 * iterators off nodes about to be erased. Each tree embeds its own black nil node of size 0, which
 * stands for a missing child, the root's parent and the ends of an empty tree, so colours and
 * sizes can be read without null tests. Insert descends by CompareNodes, raises the sizes on the
 * path, links the node red and repairs colours; Erase lowers sizes, relinks, and repairs only when
 * a black node left its place. The cursor functions turn nil into null for their callers.
 */
#include "engine/foundation/SortedTree.h"

#include "engine/foundation/Random.h"
#include "engine/foundation/RangeException.h"

TSortedTree::TSortedTree() {
    // Nil links to itself, so Leftmost or Rightmost called on it gives nil back.
    mNil.parent = mNil.left = mNil.right = &mNil;
    mNil.sizeColour = 0; // black, size 0
    mRoot = mFirst = mLast = &mNil;
}

TSortedTree::~TSortedTree() { DestroySubtree(mRoot); }

void TSortedTree::InitNode(TTreeNode* node) const {
    node->parent = node->left = node->right = Nil();
    // SetSize keeps the colour bit, so the word is cleared first; the result is 2, meaning size 1
    // and black.
    node->sizeColour = 0;
    node->SetSize(1);
}

// Children go before their node because its links are read from it; nil is a member of the tree
// and must not reach delete.
void TSortedTree::DestroySubtree(TTreeNode* node) {
    // Post-order; the depth is logarithmic.
    if (IsNil(node))
        return;
    DestroySubtree(node->left);
    DestroySubtree(node->right);
    delete node;
}

void TSortedTree::Clear() {
    TTreeNode* root = mRoot;
    // The tree is emptied before the nodes are destroyed, so a payload destructor that looks at it
    // finds no dying node.
    mRoot = mFirst = mLast = &mNil;
    mCount = 0;
    DestroySubtree(root);
}

TTreeNode* TSortedTree::Leftmost(TTreeNode* node) const {
    while (!IsNil(node->left))
        node = node->left;
    return node;
}

TTreeNode* TSortedTree::Rightmost(TTreeNode* node) const {
    while (!IsNil(node->right))
        node = node->right;
    return node;
}

// With a right subtree the successor is its leftmost node. Otherwise climb until the step up comes
// from a left child; from the last node the climb runs past the root and ends on nil.
TTreeNode* TSortedTree::Successor(TTreeNode* node) const {
    if (!IsNil(node->right))
        return Leftmost(node->right);
    TTreeNode* p = node->parent;
    while (!IsNil(p) && node == p->right) {
        node = p;
        p = p->parent;
    }
    return p;
}

TTreeNode* TSortedTree::Predecessor(TTreeNode* node) const {
    if (!IsNil(node->left))
        return Rightmost(node->left);
    TTreeNode* p = node->parent;
    while (!IsNil(p) && node == p->left) {
        node = p;
        p = p->parent;
    }
    return p;
}

TTreeNode* TSortedTree::Next(TTreeNode*& cursor) const {
    TTreeNode* node = cursor;
    if (!node)
        return nullptr;
    // The successor is found while node is still linked, which is what lets the caller erase the
    // returned node.
    TTreeNode* next = Successor(node);
    cursor = IsNil(next) ? nullptr : next;
    return node;
}

TTreeNode* TSortedTree::Prev(TTreeNode*& cursor) const {
    TTreeNode* node = cursor;
    if (!node)
        return nullptr;
    TTreeNode* prev = Predecessor(node);
    cursor = IsNil(prev) ? nullptr : prev;
    return node;
}

TTreeNode* TSortedTree::At(int32_t i) const {
    if (i < 0 || i >= mCount)
        return nullptr;
    // Ranks are 1-based within the current subtree, and k is the rank of its root. With 3 nodes on
    // the left of the root, i = 5 gives rank 6 and k = 4, so the search goes right for rank 2. The
    // rank stays within 1 and the subtree's size, so the loop cannot run onto nil.
    int32_t rank = i + 1;
    TTreeNode* node = mRoot;
    for (;;) {
        int32_t k = node->left->Size() + 1;
        if (rank < k) {
            node = node->left;
        } else if (rank > k) {
            rank -= k;
            node = node->right;
        } else {
            return node;
        }
    }
}

// Walks from the first node and compares addresses, so the cost is linear, unlike At. It reads
// nothing from node, and equal keys are not confused.
int32_t TSortedTree::IndexOf(const TTreeNode* node) const {
    if (!node)
        return -1;
    int32_t index = 0;
    TTreeNode* cursor = First();
    while (cursor) {
        if (Next(cursor) == node)
            return index;
        ++index;
    }
    return -1;
}

// Rotations keep the size words: the node moving up takes the size of the node it replaces, the
// node moving down is recounted; colours stay with their nodes.
void TSortedTree::RotateLeft(TTreeNode* x) {
    TTreeNode* y = x->right;
    x->right = y->left;
    // Nil's parent must not be overwritten here: during an erase it may hold the position
    // EraseFixup is working from.
    if (!IsNil(y->left))
        y->left->parent = x;
    y->parent = x->parent;
    if (IsNil(x->parent))
        mRoot = y;
    else if (x == x->parent->left)
        x->parent->left = y;
    else
        x->parent->right = y;
    y->left = x;
    x->parent = y;
    // Order matters: y takes x's old total before x is recounted from its new children. If x had
    // size 5 with a left child of 1 and y of size 3 with children of 1 and 1, y becomes 5 and x
    // becomes 1 + 1 + 1 = 3.
    y->SetSize(x->Size());
    x->SetSize(x->left->Size() + x->right->Size() + 1);
}

void TSortedTree::RotateRight(TTreeNode* x) {
    TTreeNode* y = x->left;
    x->left = y->right;
    if (!IsNil(y->right))
        y->right->parent = x;
    y->parent = x->parent;
    if (IsNil(x->parent))
        mRoot = y;
    else if (x == x->parent->right)
        x->parent->right = y;
    else
        x->parent->left = y;
    y->right = x;
    x->parent = y;
    y->SetSize(x->Size());
    x->SetSize(x->left->Size() + x->right->Size() + 1);
}

TTreeNode* TSortedTree::Insert(TTreeNode* z) {
    // A size has 31 bits in the packed word and is read as int32_t, so the root's size could not
    // count one node more.
    if (mCount >= kSortedTreeMaxCount)
        throw XRangeException("sorted tree is full");
    z->left = z->right = &mNil;
    z->SetSize(1);
    if (mCount == 0) {
        z->parent = &mNil;
        z->SetRed(false);
        mRoot = mFirst = mLast = z;
        mCount = 1;
        return z;
    }

    // Find the place first, so that a comparison that throws leaves the sizes untouched.
    TTreeNode* parent = &mNil;
    TTreeNode* x = mRoot;
    bool goLeft = false;
    while (!IsNil(x)) {
        parent = x;
        int c = CompareNodes(z, x);
        // One bit is drawn for each equal node met on the way down, so passing three of them draws
        // three bits; the first node of an empty tree draws none.
        if (c == 0)
            c = RandomBit() ? -1 : 1;
        goLeft = c < 0;
        x = goLeft ? x->left : x->right;
    }
    // Sizes are raised before the fix-up because rotations copy and recount them.
    for (TTreeNode* p = parent; !IsNil(p); p = p->parent)
        p->SetSize(p->Size() + 1);

    z->parent = parent;
    if (goLeft) {
        parent->left = z;
        // Only a node hung to the left of the old first can come before it, so this test keeps
        // mFirst right without a walk; mLast works the same way.
        if (parent == mFirst)
            mFirst = z;
    } else {
        parent->right = z;
        if (parent == mLast)
            mLast = z;
    }
    // A red node leaves all black heights as they were; the only rule it can break is that a red
    // node has no red child.
    z->SetRed(true);
    InsertFixup(z);
    ++mCount;
    return z;
}

void TSortedTree::InsertFixup(TTreeNode* z) {
    while (z->parent->IsRed()) {
        // A red parent is not the root, since the root is kept black, so the grandparent is a real
        // node.
        TTreeNode* grand = z->parent->parent;
        if (z->parent == grand->left) {
            TTreeNode* uncle = grand->right;
            if (uncle->IsRed()) {
                z->parent->SetRed(false);
                uncle->SetRed(false);
                grand->SetRed(true);
                // A red uncle allows recolouring alone, which may leave grand in conflict with its
                // own parent, so the loop goes on two levels up.
                z = grand;
            } else {
                // An inner grandchild is first turned into an outer one; z then names the lower
                // node, so z->parent is right for the rotation that follows.
                if (z == z->parent->right) {
                    z = z->parent;
                    RotateLeft(z);
                }
                z->parent->SetRed(false);
                z->parent->parent->SetRed(true);
                RotateRight(z->parent->parent);
            }
        } else {
            TTreeNode* uncle = grand->left;
            if (uncle->IsRed()) {
                z->parent->SetRed(false);
                uncle->SetRed(false);
                grand->SetRed(true);
                z = grand;
            } else {
                if (z == z->parent->left) {
                    z = z->parent;
                    RotateRight(z);
                }
                z->parent->SetRed(false);
                z->parent->parent->SetRed(true);
                RotateLeft(z->parent->parent);
            }
        }
    }
    // Recolouring may have reddened the root. Blackening it adds one to every path alike, so black
    // heights stay equal.
    mRoot->SetRed(false);
}

// Puts v in u's place under u's parent. v may be the nil node, whose parent link then serves as
// scratch for the fix-up.
void TSortedTree::Transplant(TTreeNode* u, TTreeNode* v) {
    if (IsNil(u->parent))
        mRoot = v;
    else if (u == u->parent->left)
        u->parent->left = v;
    else
        u->parent->right = v;
    v->parent = u->parent;
}

// The node must belong to this tree, as no membership check is made. It is unlinked by moving
// links, never by copying payloads, so pointers to other nodes stay valid.
void TSortedTree::Erase(TTreeNode* z) {
    // Done while z's parent links still describe its old place.
    for (TTreeNode* p = z->parent; !IsNil(p); p = p->parent)
        p->SetSize(p->Size() - 1);

    // The first node has no left child, so its successor is either the leftmost node on its right
    // or its parent. Erasing the sole node gives nil.
    if (z == mFirst)
        mFirst = IsNil(z->right) ? z->parent : Leftmost(z->right);
    if (z == mLast)
        mLast = IsNil(z->left) ? z->parent : Rightmost(z->left);

    TTreeNode* x;
    bool removedBlack = !z->IsRed();
    if (IsNil(z->left)) {
        x = z->right;
        Transplant(z, z->right);
    } else if (IsNil(z->right)) {
        x = z->left;
        Transplant(z, z->left);
    } else {
        TTreeNode* y = Leftmost(z->right);
        // The successor y will take over z's place and colour, so the colour that vanishes from
        // the tree is the one y had in its old place.
        removedBlack = !y->IsRed();
        x = y->right;
        // x may be nil, and its parent must still be set, since EraseFixup starts from x->parent.
        // Here y stays above x; in the other branch Transplant sets the link.
        if (y->parent == z) {
            x->parent = y;
        } else {
            // Nodes between y's old place and z lose y from their subtrees. Those above z were
            // already lowered, and y itself is recounted below.
            for (TTreeNode* p = y->parent; p != z; p = p->parent)
                p->SetSize(p->Size() - 1);
            Transplant(y, y->right);
            y->right = z->right;
            y->right->parent = y;
        }
        Transplant(z, y);
        y->left = z->left;
        y->left->parent = y;
        y->SetRed(z->IsRed());
        y->SetSize(y->left->Size() + y->right->Size() + 1);
    }
    if (removedBlack)
        EraseFixup(x);
    // Drops the scratch parent link, which could otherwise point at a node erased later.
    mNil.parent = &mNil;
    mNil.SetRed(false);

    delete z;
    --mCount;
    if (mCount == 0)
        mRoot = mFirst = mLast = &mNil;
}

// Paths through x are one black node short. The loop moves that shortage up or settles it by
// rotation, ending at the root or at a red x, which is blackened to make it good.
void TSortedTree::EraseFixup(TTreeNode* x) {
    while (x != mRoot && !x->IsRed()) {
        TTreeNode* parent = x->parent;
        if (x == parent->left) {
            TTreeNode* w = parent->right;
            // A red sibling is rotated above parent. x stays under parent, and its new sibling is
            // black, as the cases below require.
            if (w->IsRed()) {
                w->SetRed(false);
                parent->SetRed(true);
                RotateLeft(parent);
                w = parent->right;
            }
            if (!w->left->IsRed() && !w->right->IsRed()) {
                // With no red child to borrow from, reddening w makes both sides equally short,
                // and the shortage passes to parent.
                w->SetRed(true);
                x = parent;
            } else {
                // Only the near child of w is red; this rotation puts a red node on the far side,
                // where the final rotation needs it.
                if (!w->right->IsRed()) {
                    w->left->SetRed(false);
                    w->SetRed(true);
                    RotateRight(w);
                    w = parent->right;
                }
                w->SetRed(parent->IsRed());
                parent->SetRed(false);
                w->right->SetRed(false);
                RotateLeft(parent);
                // The shortage is settled, and setting x to the root ends the loop.
                x = mRoot;
            }
        } else {
            TTreeNode* w = parent->left;
            if (w->IsRed()) {
                w->SetRed(false);
                parent->SetRed(true);
                RotateRight(parent);
                w = parent->left;
            }
            if (!w->right->IsRed() && !w->left->IsRed()) {
                w->SetRed(true);
                x = parent;
            } else {
                if (!w->left->IsRed()) {
                    w->right->SetRed(false);
                    w->SetRed(true);
                    RotateLeft(w);
                    w = parent->left;
                }
                w->SetRed(parent->IsRed());
                parent->SetRed(false);
                w->left->SetRed(false);
                RotateRight(parent);
                x = mRoot;
            }
        }
    }
    x->SetRed(false);
}

// Clones are inserted one by one in the source's order. Equal keys draw random bits again, so
// their order in the copy may differ from the source.
void TSortedTree::Assign(const TSortedTree& other) {
    // Catches self-assignment. Two different empty trees do not match here, because each root is
    // that tree's own nil.
    if (mRoot == other.mRoot)
        return;
    TTreeNode* oldRoot = mRoot;
    TTreeNode* oldFirst = mFirst;
    TTreeNode* oldLast = mLast;
    int32_t oldCount = mCount;
    // The old nodes are only set aside, with their links still leading to this tree's nil, so
    // putting back four fields restores the old tree.
    mRoot = mFirst = mLast = &mNil;
    mCount = 0;
    try {
        TTreeNode* cursor = other.First();
        while (cursor) {
            TTreeNode* clone = CloneNode(other.Next(cursor));
            try {
                Insert(clone);
            } catch (...) {
                // Insert throws only before linking, so the clone is still unowned here and the
                // partial tree does not hold it.
                delete clone;
                throw;
            }
        }
    } catch (...) {
        Clear();
        mRoot = oldRoot;
        mFirst = oldFirst;
        mLast = oldLast;
        mCount = oldCount;
        throw;
    }
    DestroySubtree(oldRoot);
}

namespace {

// The reason is set where a fault is found and the -1 is passed up unchanged, so the first fault
// met is the one reported.
struct TCheckState {
    const TSortedTree* tree;
    std::string why;
};

// Returns the black height of the subtree, or -1 after recording a fault.
int CheckSubtree(TCheckState& state, const TTreeNode* node, const TTreeNode* parent) {
    const TSortedTree* tree = state.tree;
    if (tree->IsNil(node))
        return 1;
    if (node->parent != parent) {
        state.why = "parent link broken";
        return -1;
    }
    if (node->IsRed() && (node->left->IsRed() || node->right->IsRed())) {
        state.why = "red node with a red child";
        return -1;
    }
    if (node->Size() != node->left->Size() + node->right->Size() + 1) {
        state.why = "subtree size wrong";
        return -1;
    }
    // Equality passes on both sides, since random ties and rotations can put equal keys either
    // way.
    if (!tree->IsNil(node->left) && tree->CompareNodes(node->left, node) > 0) {
        state.why = "left child after its parent";
        return -1;
    }
    if (!tree->IsNil(node->right) && tree->CompareNodes(node->right, node) < 0) {
        state.why = "right child before its parent";
        return -1;
    }
    int left = CheckSubtree(state, node->left, node);
    if (left < 0)
        return -1;
    int right = CheckSubtree(state, node->right, node);
    if (right < 0)
        return -1;
    if (left != right) {
        state.why = "black heights differ";
        return -1;
    }
    // Nil counts as 1, so a lone black node gives 2 and a lone red one gives 1.
    return left + (node->IsRed() ? 0 : 1);
}

} // namespace

bool TSortedTree::CheckInvariants(std::string* why) const {
    TCheckState state{this, {}};
    auto fail = [&](const char* text) {
        if (why)
            *why = text;
        return false;
    };
    // Nil comes first because the later checks read its colour and size as those of missing
    // children.
    if (mNil.IsRed() || mNil.Size() != 0)
        return fail("nil node changed");
    if (mCount == 0) {
        if (!IsNil(mRoot) || !IsNil(mFirst) || !IsNil(mLast))
            return fail("empty tree with nodes linked");
        return true;
    }
    if (mRoot->IsRed())
        return fail("red root");
    if (mRoot->Size() != mCount)
        return fail("root size differs from count");
    if (mFirst != Leftmost(mRoot) || mLast != Rightmost(mRoot))
        return fail("first or last wrong");
    if (CheckSubtree(state, mRoot, &mNil) < 0) {
        if (why)
            *why = state.why;
        return false;
    }
    // Ordering across the whole walk (the local checks above do not catch a grandchild on the wrong side).
    TTreeNode* cursor = First();
    TTreeNode* previous = nullptr;
    int32_t walked = 0;
    while (cursor) {
        TTreeNode* node = Next(cursor);
        // Comparing neighbours is enough, given a consistent order. With root 5, left child 3 and
        // 7 as the right child of 3, the local checks pass, but the walk 3, 7, 5 fails here.
        if (previous && CompareNodes(previous, node) > 0)
            return fail("in-order walk out of order");
        previous = node;
        ++walked;
    }
    if (walked != mCount)
        return fail("walk length differs from count");
    return true;
}

// The key is the iterator's own address, so an iterator must leave before it is destroyed and must
// enter once per registration.
void TSafeTreeRegistry::Enter(TSafeTreeIteratorBase* iterator) { mIterators.InsertValue(iterator); }

void TSafeTreeRegistry::Leave(TSafeTreeIteratorBase* iterator) {
    if (auto* node = mIterators.Find(iterator))
        mIterators.Erase(node);
}

// Scans all registered iterators. Only their positions change, not the addresses they are ordered
// by, so the registry needs no reordering; a null next puts them at the end.
void TSafeTreeRegistry::MoveOff(TTreeNode* node, TTreeNode* next) {
    for (TSafeTreeIteratorBase* iterator : mIterators)
        if (iterator->mNode == node)
            iterator->mNode = next;
}

void TSafeTreeRegistry::DetachAll() {
    for (TSafeTreeIteratorBase* iterator : mIterators) {
        iterator->mNode = nullptr;
        // With the registry pointer cleared, an iterator that outlives the tree does not call
        // Leave on a deleted registry when it is destroyed.
        iterator->mRegistry = nullptr;
    }
    // Frees the registry's nodes only; the iterators belong to their holders.
    mIterators.Clear();
}
