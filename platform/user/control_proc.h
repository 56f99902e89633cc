// How the platform's own window procedures dispatch: a constant table of
// {message, handler} rows with one handler signature, searched from the first
// row, as the programs' own tables are. The controls, the dialog manager and
// DefWindowProc all use it; a new message is a new row.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>

#include "kernel/kernel_internal.h"
#include "user/user_internal.h"

namespace winplat::user {

// A new T for a window's state, made without throwing: nullptr when there is
// no memory, or when a test made this allocation fail.
template <typename T>
T* new_state()
{
    if (kernel::allocation_fails())
        return nullptr;
    return new (std::nothrow) T;
}

// A handler gets the window, the state of its kind (the Window record itself
// for kinds that keep nothing of their own), the message and its parameters.
template <typename State>
using MessageHandler = LRESULT (*)(HWND hwnd, State& state, UINT msg, WPARAM wp, LPARAM lp);

template <typename State>
struct MessageRow {
    UINT message;
    MessageHandler<State> handler;
};

// The first row of table for msg; nullptr when the table has none.
template <typename State, size_t N>
const MessageRow<State>* find_row(const MessageRow<State> (&table)[N], UINT msg)
{
    for (const MessageRow<State>& row : table)
        if (row.message == msg)
            return &row;
    return nullptr;
}

// The validating lookup of a window's state: nullptr for a handle that names
// no live window, or a window whose state is of another kind.
template <typename State>
State* state_of(HWND hwnd)
{
    Window* w = window_from(hwnd);
    if constexpr (std::is_same_v<State, Window>)
        return w;
    else
        return w ? dynamic_cast<State*>(w->control.get()) : nullptr;
}

// The window procedure of a control kind. WM_NCCREATE gives the window a new
// State, made without throwing: when there is no memory for it the creation
// fails (WM_NCCREATE answers FALSE, as Windows' controls do). A state with a
// `self` member learns its window there. Every message then goes to the
// first row of table that names it, or to DefWindowProc; a stale handle
// answers 0, and a window with another kind's state gets DefWindowProc only.
template <typename State, const auto& table>
LRESULT CALLBACK control_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    Window* w = window_from(hwnd);
    if (!w)
        return 0;
    if constexpr (!std::is_same_v<State, Window>) {
        if (msg == WM_NCCREATE && !w->control) {
            State* fresh = new_state<State>();
            if (!fresh)
                return FALSE;
            if constexpr (requires { fresh->self; })
                fresh->self = hwnd;
            w->control.reset(fresh);
        }
    }
    if (State* state = state_of<State>(hwnd))
        if (const MessageRow<State>* row = find_row(table, msg))
            return row->handler(hwnd, *state, msg, wp, lp);
    return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace winplat::user
