// A window seam for tests: answers from queues and records every call, so
// the core runs headless and no test waits on a modal box.
#ifndef VELDRIX_TEST_SCRIPTED_SEAM_H
#define VELDRIX_TEST_SCRIPTED_SEAM_H

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "window_seam.h"

class ScriptedSeam : public TWindowSeam
{
public:
    struct Call
    {
        std::string kind; // "ask", "message", "select", "file_exists", "units", ...
        std::string caption;
        std::string text;
        int number = 0; // message kind, or the count of names offered
        bool default_no = false; // a question ("ask") whose default button is No
        std::string details{};   // the details area of a message box
    };

    std::vector<Call> calls;
    std::deque<bool> answers;       // yes/no questions of both kinds; "no" when empty
    std::deque<int> picks;          // select_one; -1 when empty
    std::deque<std::vector<int>> many_picks; // select_many, select_pmg_many; none when empty
    std::deque<bool> unit_answers;  // units dialog accepted?; cancelled when empty
    bool unit_joules = true, unit_kilo = true; // what an accepted units dialog returns
    // What happens meanwhile, while the user reads a question (once).
    std::function<void()> while_asking;

    ScriptedSeam() { previous = set_window_seam(this); }
    ~ScriptedSeam() override { set_window_seam(previous); }

    bool ask_yes_no(const gstring& caption, const gstring& text) override
    {
        record("ask", caption, text);
        return answer();
    }
    bool ask_yes_no_default_no(const gstring& caption, const gstring& text) override
    {
        record("ask", caption, text);
        calls.back().default_no = true;
        return answer();
    }
    void message_box(const gstring& caption, const gstring& text, int kind) override
    {
        record("message", caption, text, kind);
    }
    // Recorded as an information box, with its details.
    void details_box(const gstring& caption, const gstring& text, const gstring& details) override
    {
        record("message", caption, text, 0);
        calls.back().details.assign(details.CStr(), details.Length());
    }
    int select_one(SelectDialog*&, const TCStringArray& names, const char* prompt, int) override
    {
        record("select", gstring(prompt), gstring(), names.Count());
        return pop(picks, -1);
    }
    TCIntArray select_many(SelectDialog*, const TCStringArray& names, const char* prompt) override
    {
        record("select_many", gstring(prompt), gstring(), names.Count());
        return pop_many();
    }
    TCIntArray select_pmg_many(SelectPMGDialog*&, TPMGdata*, QWidget*, const char* prompt) override
    {
        record("select_pmg_many", gstring(prompt), gstring());
        return pop_many();
    }
    bool run_unit_dialog(UnitDialog*&, bool& joules, bool& kilo) override
    {
        record("units", gstring(), gstring());
        if (!pop(unit_answers, false))
            return false;
        joules = unit_joules;
        kilo = unit_kilo;
        return true;
    }

    // Calls of one kind, in order.
    std::vector<Call> of_kind(const std::string& kind) const
    {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.kind == kind)
                out.push_back(c);
        return out;
    }

protected:
    bool answer()
    {
        if (while_asking) {
            const std::function<void()> meanwhile = std::move(while_asking);
            while_asking = nullptr;
            meanwhile();
        }
        return pop(answers, false);
    }
    void record(const char* kind, const gstring& caption, const gstring& text, int number = 0)
    {
        calls.push_back(Call{kind, std::string(caption.CStr(), caption.Length()),
                             std::string(text.CStr(), text.Length()), number});
    }
    TCIntArray pop_many()
    {
        TCIntArray out;
        for (int i : pop(many_picks, std::vector<int>()))
            out.Add(i);
        return out;
    }
    template <class T>
    static T pop(std::deque<T>& q, T fallback)
    {
        if (q.empty())
            return fallback;
        T v = q.front();
        q.pop_front();
        return v;
    }

private:
    TWindowSeam* previous;
};

#endif
