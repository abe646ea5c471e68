#pragma once

#include <tessera/container/Allocator.h>

#include <cstdint>
#include <new>

namespace tessera {

// Ordered map held in a treap: a search tree by key that is a max-heap by a priority from the map's own
// generator, so the expected depth stays logarithmic without rebalancing bookkeeping.
template <typename K, typename V>
class Map : public Object {
    TESSERA_CLASS(Object, "Map")

public:
    // One entry of the tree.
    struct Node {
        // The value stored under key.
        V value;
        // The key.
        K key;
        // Heap priority: a parent's is never below its children's.
        std::int32_t priority;
        // The subtree of smaller keys, or null.
        Node* smaller;
        // The subtree of larger keys, or null.
        Node* larger;
        // The parent node, or null at the root.
        Node* parent;
    };

    Map() = default;
    Map(const Map&) = delete;
    Map& operator=(const Map&) = delete;
    ~Map() override { clear(); }

    // Stores value under key, replacing the value already there; answers the node.
    Node* set(const K& key, const V& value)
    {
        Node* parent = nullptr;
        Node** place = &root;
        for (Node* node = root; node;) {
            if (node->key == key) {
                node->value = value;
                return node;
            }
            parent = node;
            place = key < node->key ? &node->smaller : &node->larger;
            node = *place;
        }
        Node* node = allocator.allocate();
        new (&node->value) V(value);
        new (&node->key) K(key);
        node->smaller = nullptr;
        node->larger = nullptr;
        node->parent = parent;
        node->priority = nextPriority();
        *place = node;
        while (node->parent && node->parent->priority < node->priority)
            rotateUp(node);
        ++count;
        return node;
    }

    // The node of key, or null.
    Node* find(const K& key) const
    {
        Node* node = root;
        while (node && !(node->key == key))
            node = node->key < key ? node->larger : node->smaller;
        return node;
    }

    // The value stored under key, or null.
    V* lookup(const K& key) const
    {
        Node* node = find(key);
        return node ? &node->value : nullptr;
    }

    // Children before parents.
    void clear()
    {
        Node* node = root;
        while (node) {
            if (node->smaller) {
                node = node->smaller;
            } else if (node->larger) {
                node = node->larger;
            } else {
                Node* parent = node->parent;
                if (parent)
                    (parent->smaller == node ? parent->smaller : parent->larger) = nullptr;
                node->value.~V();
                node->key.~K();
                allocator.free(node);
                node = parent;
            }
        }
        root = nullptr;
        count = 0;
    }

    // Entries held.
    std::int32_t getCount() const { return count; }
    // The root of the tree, or null when empty.
    Node* getRoot() const { return root; }

    // The node of the smallest key in node's subtree.
    static Node* leftmost(Node* node)
    {
        while (node && node->smaller)
            node = node->smaller;
        return node;
    }
    // In-order successor: the leftmost node of the larger subtree, else the first ancestor reached from a
    // smaller subtree.
    static Node* successor(Node* node)
    {
        if (node->larger)
            return leftmost(node->larger);
        Node* parent = node->parent;
        while (parent && parent->larger == node) {
            node = parent;
            parent = parent->parent;
        }
        return parent;
    }

    // Walks the entries in ascending key order.
    class Iterator {
    public:
        // At node at.
        explicit Iterator(Node* at) : node(at) {}
        // The current entry.
        Node& operator*() const { return *node; }
        // The current entry's fields.
        Node* operator->() const { return node; }
        // On to the next larger key.
        Iterator& operator++()
        {
            node = successor(node);
            return *this;
        }
        // Whether the two are at different nodes.
        bool operator!=(const Iterator& other) const { return node != other.node; }

    private:
        Node* node;
    };

    // At the smallest key.
    Iterator begin() const { return Iterator(leftmost(root)); }
    // Past the largest key.
    Iterator end() const { return Iterator(nullptr); }

private:
    std::int32_t nextPriority()
    {
        seed = seed * 214013u + 2531011u;
        return static_cast<std::int32_t>((seed >> 16) & 0x7FFF);
    }

    void rotateUp(Node* node)
    {
        Node* parent = node->parent;
        Node* grandparent = parent->parent;
        if (parent->smaller == node) {
            parent->smaller = node->larger;
            if (node->larger)
                node->larger->parent = parent;
            node->larger = parent;
        } else {
            parent->larger = node->smaller;
            if (node->smaller)
                node->smaller->parent = parent;
            node->smaller = parent;
        }
        parent->parent = node;
        node->parent = grandparent;
        if (!grandparent)
            root = node;
        else if (grandparent->smaller == parent)
            grandparent->smaller = node;
        else
            grandparent->larger = node;
    }

    Node* root = nullptr;
    std::int32_t count = 0;
    std::uint32_t seed = 0x2545F491u;
    Allocator<Node> allocator;
};

} // namespace tessera
