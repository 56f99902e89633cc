#include "dot_graph.h"

#include <unordered_map>
#include <vector>

#include <windows.h>

#include "engine/record_store.h"
#include "inventory_view.h"

namespace kelvane_report {
namespace {

// The most nodes laid out in layers by dot's own layout.
constexpr size_t kLayeredNodeLimit = 1000;

// A DOT string literal's contents: quotes and backslashes escaped.
std::string dot_escape(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

std::string upper(std::string s)
{
    for (char& c : s) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

struct Node {
    WORD record;          // kNoRecord for a missing module
    std::string missing;  // the missing module's name
};

struct Graph {
    std::vector<Node> nodes;
    std::vector<std::pair<size_t, size_t>> edges;  // one per reference pair, in table order
};

Graph build_graph()
{
    Graph g;
    std::vector<size_t> node_of(recordCount, SIZE_MAX);
    for (WORD record : file_records()) {
        node_of[record] = g.nodes.size();
        g.nodes.push_back({record, {}});
    }
    std::unordered_map<std::string, size_t> missing_node;
    for (const Reference& p : references()) {
        size_t from = node_of[p.from];
        size_t to;
        if (p.to == kNoRecord) {
            auto [at, fresh] = missing_node.try_emplace(p.missing, g.nodes.size());
            if (fresh)
                g.nodes.push_back({kNoRecord, p.missing});
            to = at->second;
        } else {
            to = node_of[p.to];
        }
        if (from != SIZE_MAX && to != SIZE_MAX)
            g.edges.push_back({from, to});
    }
    return g;
}

// Marks every node reachable from start along the edges (forward) or against them.
std::vector<bool> reach(const Graph& g, size_t start, bool forward)
{
    std::vector<std::vector<size_t>> next(g.nodes.size());
    for (const auto& [from, to] : g.edges)
        (forward ? next[from] : next[to]).push_back(forward ? to : from);
    std::vector<bool> seen(g.nodes.size(), false);
    std::vector<size_t> stack = {start};
    seen[start] = true;
    while (!stack.empty()) {
        size_t n = stack.back();
        stack.pop_back();
        for (size_t m : next[n]) {
            if (!seen[m]) {
                seen[m] = true;
                stack.push_back(m);
            }
        }
    }
    return seen;
}

std::string node_line(const Node& n, size_t id, bool duplicate, bool focus)
{
    std::string line = "  n" + std::to_string(id) + " [";
    if (n.record == kNoRecord)
        return line + "label=\"" + dot_escape(n.missing) + "\\n(missing)\", shape=octagon, color=red, fontcolor=red];\n";
    const FileRecord* r = RecordAt(n.record);
    std::string label = dot_escape(path_of(n.record));
    std::string module = module_of(r);
    if (!module.empty())
        label += "\\n" + dot_escape(module);
    if (duplicate)
        label += "\\n(duplicate)";
    const char* shape = r->kind == KIND_FOLDER ? "note" : (r->kind & KIND_LIBRARY) ? "ellipse" : "box";
    line += "label=\"" + label + "\", shape=" + shape;
    if (duplicate)
        line += ", style=filled, fillcolor=\"#ffe08a\"";
    if (focus)
        line += ", penwidth=3";
    return line + "];\n";
}

}  // namespace

bool format_dot(const std::string& focus, std::string* out, std::string* error)
{
    Graph g = build_graph();
    std::vector<bool> down(g.nodes.size(), true);
    std::vector<bool> up(g.nodes.size(), true);
    size_t focus_node = SIZE_MAX;
    if (!focus.empty()) {
        const std::string wanted = upper(focus);
        for (size_t i = 0; i < g.nodes.size() && focus_node == SIZE_MAX; ++i) {
            if (g.nodes[i].record != kNoRecord && path_of(g.nodes[i].record) == wanted)
                focus_node = i;
        }
        if (focus_node == SIZE_MAX) {
            *error = "no file " + focus + " in the inventory";
            return false;
        }
        down = reach(g, focus_node, true);
        up = reach(g, focus_node, false);
    }

    std::vector<bool> duplicate(recordCount, false);
    for (const auto& group : duplicate_names()) {
        for (WORD record : group.second)
            duplicate[record] = true;
    }

    std::string nodes;
    size_t node_count = 0;
    for (size_t i = 0; i < g.nodes.size(); ++i) {
        if (down[i] || up[i]) {
            const Node& n = g.nodes[i];
            nodes += node_line(n, i, n.record != kNoRecord && duplicate[n.record], i == focus_node);
            ++node_count;
        }
    }
    std::string& text = *out;
    text = "digraph inventory {\n  rankdir=LR;\n";
    // dot's crossing minimisation grows much faster than the graph (2 s at 1,000
    // records, 20 s at 2,000, unfinished after minutes at 16,000, where every
    // program's edges meet in the core modules): larger graphs ask for the
    // grid layout, which draws the same nodes and edges in about a second.
    if (node_count > kLayeredNodeLimit)
        text += "  layout=osage;\n";
    text += "  node [fontname=\"sans-serif\", fontsize=10];\n" + nodes;
    for (const auto& [from, to] : g.edges) {
        if ((down[from] && down[to]) || (up[from] && up[to]))
            text += "  n" + std::to_string(from) + " -> n" + std::to_string(to) + ";\n";
    }
    text += "}\n";
    return true;
}

}  // namespace kelvane_report
