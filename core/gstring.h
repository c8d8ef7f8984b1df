// Strings and growable arrays of the data core.
//
// The arrays grow 20 slots at a time and test no index: callers keep their
// indexes below Count(). gstring keeps its characters without a terminating
// NUL; CStr() writes one behind the text when a C string is needed.
#ifndef VELDRIX_GSTRING_H
#define VELDRIX_GSTRING_H

#include <cstddef>
#include <cstdint>
#include <utility>

template <class T>
class TAllocator
{
protected:
    int count;
    // The capacity callers see: the next multiple of 20 above the highest
    // index used.
    int capacity;
    // Slots actually allocated (never fewer than capacity). They grow by half
    // again at a time, so that filling an array of n elements copies O(n)
    // elements rather than O(n^2 / 20).
    int room;
    T* block;

    static int capacity_for(unsigned hint)
    {
        return hint == 0 ? 20 : int(((hint - 1) / 20) * 20 + 20);
    }

    // Room for at least `needed` slots, keeping the first n elements.
    void make_room(int needed, int n)
    {
        if (needed <= room)
            return;
        int grown = room + room / 2;
        int slots = capacity_for(unsigned(needed > grown ? needed : grown));
        T* fresh = new T[slots];
        for (int k = 0; k < n; ++k)
            fresh[k] = std::move(block[k]);
        delete[] block;
        block = fresh;
        room = slots;
    }

public:
    explicit TAllocator(unsigned hint = 0)
        : count(0), capacity(capacity_for(hint)), room(capacity_for(hint)),
          block(new T[capacity_for(hint)])
    {
    }
    virtual ~TAllocator() { delete[] block; }

    TAllocator(const TAllocator&) = delete;
    TAllocator& operator=(const TAllocator&) = delete;

    int Count() const { return count; }
    int Capacity() const { return capacity; }
    T* Elem(int i) { return block + i; }
    const T* Elem(int i) const { return block + i; }

    // Makes index i usable; returns the capacity.
    int Grow(unsigned i)
    {
        if (i >= unsigned(count)) {
            int used = count;
            if (i >= unsigned(capacity))
                Realloc(int((i / 20) * 20 + 20), used);
            count = int(i) + 1;
        }
        return capacity;
    }

    // The capacity becomes new_capacity; the first n elements are kept.
    void Realloc(int new_capacity, int n)
    {
        make_room(new_capacity, n);
        capacity = new_capacity;
    }

    void Clear()
    {
        delete[] block;
        count = 0;
        capacity = 20;
        room = 20;
        block = new T[20];
    }
};

template <class T>
class TOArray : public TAllocator<T>
{
    using Base = TAllocator<T>;

public:
    explicit TOArray(unsigned hint = 0) : Base(hint) {}
    TOArray(const TOArray& src) : Base(unsigned(src.capacity))
    {
        for (int k = 0; k < src.count; ++k)
            this->block[k] = src.block[k];
        this->count = src.count;
    }
    TOArray& operator=(const TOArray& src)
    {
        if (this->block == src.block)
            return *this;
        T* fresh = new T[src.capacity];
        for (int k = 0; k < src.count; ++k)
            fresh[k] = src.block[k];
        delete[] this->block;
        this->block = fresh;
        this->capacity = src.capacity;
        this->room = src.capacity;
        this->count = src.count;
        return *this;
    }

    int Add(const T& x)
    {
        int i = this->count;
        T copy = x; // x may live inside the block that Grow replaces
        this->Grow(unsigned(i));
        this->block[i] = std::move(copy);
        return i;
    }
    int Add(T&& x)
    {
        int i = this->count;
        T taken(std::move(x)); // taken out before Grow may replace the block
        this->Grow(unsigned(i));
        this->block[i] = std::move(taken);
        return i;
    }

    int Remove(int i)
    {
        for (int j = i; j < this->count - 1; ++j)
            this->block[j] = std::move(this->block[j + 1]);
        --this->count;
        return i;
    }

    T& operator[](int i) { return this->block[i]; }
    const T& operator[](int i) const { return this->block[i]; }
};

template <class T>
class TArrayF : public TOArray<T>
{
public:
    explicit TArrayF(unsigned hint = 0) : TOArray<T>(hint) {}
};

// An array that owns the objects its slots point to.
template <class T>
class TIArray : public TAllocator<T*>
{
    using Base = TAllocator<T*>;

    void delete_objects()
    {
        for (int k = 0; k < this->capacity; ++k) {
            delete this->block[k];
            this->block[k] = nullptr;
        }
    }

public:
    explicit TIArray(unsigned hint = 0) : Base(hint)
    {
        for (int k = 0; k < this->capacity; ++k)
            this->block[k] = nullptr;
    }
    ~TIArray() override { delete_objects(); }

    // Grow for owning slots: new slots start empty, moved slots pass the
    // ownership on.
    int Grow(unsigned i)
    {
        if (i >= unsigned(this->count)) {
            if (i >= unsigned(this->capacity)) {
                int cap = int((i / 20) * 20 + 20);
                T** fresh = new T*[cap];
                for (int k = 0; k < cap; ++k)
                    fresh[k] = k < this->capacity ? this->block[k] : nullptr;
                delete[] this->block;
                this->block = fresh;
                this->capacity = cap;
                this->room = cap;
            }
            this->count = int(i) + 1;
        }
        return this->capacity;
    }

    void Clear()
    {
        delete_objects();
        delete[] this->block;
        this->count = 0;
        this->capacity = 20;
        this->room = 20;
        this->block = new T*[20];
        for (int k = 0; k < 20; ++k)
            this->block[k] = nullptr;
    }

    int Add(T* p)
    {
        int i = this->count;
        Grow(unsigned(i));
        delete this->block[i];
        this->block[i] = p;
        return i;
    }

    int Insert(T* p, unsigned i)
    {
        if (i < unsigned(this->count)) {
            Grow(unsigned(this->count));
            for (int j = this->count - 1; j > int(i); --j) {
                this->block[j] = this->block[j - 1];
                this->block[j - 1] = nullptr;
            }
        } else {
            Grow(i);
        }
        delete this->block[i];
        this->block[i] = p;
        return int(i);
    }

    T* operator[](int i) const { return this->block[i]; }
};

class str_val : public TOArray<char>
{
public:
    explicit str_val(unsigned hint = 0) : TOArray<char>(hint) {}
    str_val* Clone() const;
    bool operator==(const str_val& other) const;
    const char* CStr();
    // Makes slot i usable without changing the count (growth as Grow).
    void Reserve(unsigned i);
    void SetCount(int n) { count = n; }
    char* Data() { return block; }
    const char* Data() const { return block; }
};

class gstring
{
    str_val* sv;

public:
    static const unsigned npos = 0xFFFFFFFFu;

    gstring();
    gstring(const char* s, int pos = 0, unsigned n = npos);
    gstring(const gstring& s, unsigned pos, unsigned n = npos);
    gstring(unsigned n, char c);
    gstring(const gstring& s);
    // Takes over the text of s, which is left empty.
    gstring(gstring&& s) noexcept;
    ~gstring();

    gstring& operator=(const char* s);
    gstring& operator=(const gstring& s);
    // Takes over the text of s, which is left holding this one's old text.
    gstring& operator=(gstring&& s) noexcept
    {
        str_val* mine = sv;
        sv = s.sv;
        s.sv = mine;
        return *this;
    }
    gstring& operator+=(const char* s);
    gstring& operator+=(const gstring& s);
    gstring& operator+=(char c);

    unsigned Find(const gstring& pattern, unsigned pos = 0) const;
    unsigned Find(const char* pattern, unsigned pos = 0) const;
    unsigned Find(char c, unsigned pos = 0) const;
    unsigned FindFirstOf(const char* set) const;
    unsigned FindLastOf(const char* set) const;
    unsigned RFind(const char* s) const;

    gstring SubStr(unsigned pos, unsigned n = npos) const;

    unsigned Length() const { return unsigned(sv->Count()); }
    bool Empty() const { return sv->Count() == 0; }
    int Capacity() const { return sv->Capacity(); }

    char& operator[](int i) { return (*sv)[i]; }
    char operator[](int i) const { return (*sv)[i]; }

    const char* CStr() { return sv->CStr(); }
    // The same for a const string: the NUL lies outside the text.
    const char* CStr() const { return sv->CStr(); }

    bool operator==(const gstring& o) const { return *sv == *o.sv; }
    bool operator!=(const gstring& o) const { return !(*sv == *o.sv); }
    bool operator==(const char* s) const;
    bool operator!=(const char* s) const { return !(*this == s); }
};

typedef TArrayF<gstring> TCStringArray;
typedef TArrayF<int> TCIntArray;

size_t safe_strlen(const char* s);
char* safe_strcpy(char* dest, const char* src);
int safe_strncmp(const char* a, const char* b, size_t n);
int safe_strcmp(const char* a, const char* b);

#endif
