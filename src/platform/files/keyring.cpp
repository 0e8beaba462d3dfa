/*
 * Stores, looks up, lists and removes passwords through libsecret without waiting for the bus.
 * Each of these operations first goes through WhenAvailable, which probes the session bus, queues
 * callers that come meanwhile and answers later ones from the remembered result. When a service is
 * there, the operation starts a libsecret call with a heap-allocated Pending, whose Ready turns
 * the result into an answer and hands it on. The remembered result and the queue are shared state
 * without a lock, so calls belong on the one thread whose main loop delivers the answers.
 */
#include "platform/files/keyring.h"

#include "platform/files/glib_ptr.h"

#include <gio/gio.h>
#include <libsecret/secret.h>

#include <initializer_list>
#include <memory>
#include <utility>

namespace tarnwick::keyring {
namespace {

constexpr const char* kServiceName = "org.freedesktop.secrets";

// Zeroing the schema leaves a null name after the last attribute, which is how libsecret finds the
// end of the list. With SECRET_SCHEMA_NONE the schema's name takes part in matching, so items of
// two schemas with the same attributes stay apart.
SecretSchema MakeSchema(const char* name, std::initializer_list<const char*> attributes) {
  SecretSchema schema{};
  schema.name = name;
  schema.flags = SECRET_SCHEMA_NONE;
  int i = 0;
  for (const char* attribute : attributes) schema.attributes[i++] = {attribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
  return schema;
}

// The schemas are static so that the pointers stay valid while asynchronous calls are under way.
const SecretSchema* SchemaOf(Schema schema) {
  static const SecretSchema kLogin = MakeSchema("org.tarnwick.Login", {"host", "realm", "user"});
  static const SecretSchema kFormPassword = MakeSchema("org.tarnwick.FormPassword", {"host", "user", "scheme"});
  return schema == Schema::Login ? &kLogin : &kFormPassword;
}

using HashPtr = GOwned<GHashTable, g_hash_table_unref>;

HashPtr Table(const Attributes& attributes) {
  HashPtr table(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
  for (const auto& [name, value] : attributes)
    g_hash_table_insert(table.get(), g_strdup(name.c_str()), g_strdup(value.c_str()));
  return table;
}

void LogFailure(const char* what, GError* error) {
  g_log_structured("Tarnwick", G_LOG_LEVEL_MESSAGE, "MESSAGE", "Keyring %s failed: %s", what,
                   error && error->message ? error->message : "unknown error");
}

// What WhenAvailable found: unknown, then yes or no, with the callers that
// asked while it was being found out.
struct Availability {
  std::optional<bool> known;
  std::vector<std::function<void(bool)>> waiting;
  // Raised by ForgetAvailability, so the answer of a probe begun before it no longer counts.
  unsigned generation = 0;
};

Availability& State() {
  static Availability state;
  return state;
}

void Settle(unsigned generation, bool available) {
  Availability& state = State();
  if (generation != state.generation) return;
  state.known = available;
  // The queue is emptied before the callbacks run, as one of them may call WhenAvailable or
  // ForgetAvailability and change it during the loop.
  auto waiting = std::move(state.waiting);
  state.waiting.clear();
  for (auto& done : waiting) done(available);
}

// The session bus, if there is one to reach without starting one: GLib would
// otherwise start a bus through the X display, which dies with it.
bool SessionBusConfigured() {
  if (g_getenv("DBUS_SESSION_BUS_ADDRESS")) return true;
  const std::string socket = std::string(g_get_user_runtime_dir()) + "/bus";
  return g_file_test(socket.c_str(), G_FILE_TEST_EXISTS);
}

// Carried through the bus calls of one probe: it holds a reference to the connection, which the
// last callback drops before deleting the probe.
struct Probe {
  unsigned generation;
  GDBusConnection* bus = nullptr;
};

// The second question of a probe, asked when the name was not found to be owned: a service the bus
// can start counts as available too. An error, or no answer within 5000 ms, counts as absent.
void AskActivatable(Probe* probe) {
  g_dbus_connection_call(
      probe->bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListActivatableNames",
      nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* p = static_cast<Probe*>(data);
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        bool found = false;
        if (reply) {
          GVariantIter* names = nullptr;
          g_variant_get(reply, "(as)", &names);
          const char* name = nullptr;
          while (g_variant_iter_loop(names, "&s", &name))
            if (g_strcmp0(name, kServiceName) == 0) found = true;
          g_variant_iter_free(names);
          g_variant_unref(reply);
        }
        g_clear_error(&error);
        g_object_unref(p->bus);
        Settle(p->generation, found);
        delete p;
      },
      probe);
}

void StartProbe(unsigned generation) {
  if (!SessionBusConfigured()) {
    Settle(generation, false);
    return;
  }
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, [](GObject*, GAsyncResult* result, gpointer data) {
    // The generation travels inside the pointer itself, so there is nothing to free.
    const unsigned gen = GPOINTER_TO_UINT(data);
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_finish(result, &error);
    if (!bus) {
      LogFailure("connection", error);
      g_clear_error(&error);
      Settle(gen, false);
      return;
    }
    auto* probe = new Probe{gen, bus};
    g_dbus_connection_call(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", kServiceName), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
        [](GObject* source, GAsyncResult* res, gpointer d) {
          auto* p = static_cast<Probe*>(d);
          GError* err = nullptr;
          GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), res, &err);
          gboolean owned = FALSE;
          if (reply) {
            g_variant_get(reply, "(b)", &owned);
            g_variant_unref(reply);
          }
          g_clear_error(&err);
          // A failed call leaves owned false, so the probe goes on to the activatable names rather
          // than giving up.
          if (owned) {
            g_object_unref(p->bus);
            Settle(p->generation, true);
            delete p;
            return;
          }
          AskActivatable(p);
        },
        probe);
  }, GUINT_TO_POINTER(generation));
}

// An asynchronous libsecret call under way: `finish` makes the answer of
// its result, which goes to `done` (failures are logged as `what`).
template <typename Answer> struct Pending {
  std::function<void(Answer)> done;
  Answer (*finish)(GAsyncResult* result, GError** error);
  const char* what;
  // Takes back ownership of the Pending allocated for the call, so it is freed on return. The
  // answer goes out even after an error, as whatever finish made of the result.
  static void Ready(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
    GError* error = nullptr;
    Answer answer = pending->finish(result, &error);
    if (error) LogFailure(pending->what, error);
    g_clear_error(&error);
    pending->done(std::move(answer));
  }
};

// No stored password and a failed lookup both give an empty answer; the error, which Ready logs,
// tells them apart.
std::optional<std::string> FinishLookup(GAsyncResult* result, GError** error) {
  gchar* secret = secret_password_lookup_finish(result, error);
  std::optional<std::string> found;
  if (secret) found = std::string(secret);
  secret_password_free(secret);
  return found;
}

bool FinishStore(GAsyncResult* result, GError** error) { return secret_password_store_finish(result, error); }

bool FinishClear(GAsyncResult* result, GError** error) { return secret_password_clear_finish(result, error); }

std::vector<Attributes> FinishSearch(GAsyncResult* result, GError** error) {
  GList* items = secret_password_search_finish(result, error);
  std::vector<Attributes> found;
  for (GList* l = items; l; l = l->next) {
    HashPtr table(secret_retrievable_get_attributes(SECRET_RETRIEVABLE(l->data)));
    Attributes item;
    GHashTableIter iter;
    gpointer key, value;
    g_hash_table_iter_init(&iter, table.get());
    while (g_hash_table_iter_next(&iter, &key, &value))
      item[static_cast<const char*>(key)] = static_cast<const char*>(value);
    // libsecret keeps the schema's name under this attribute; it is not one of the schema's own,
    // so callers do not get it.
    item.erase("xdg:schema");
    found.push_back(std::move(item));
  }
  g_list_free_full(items, g_object_unref);
  return found;
}

}  // namespace

void WhenAvailable(std::function<void(bool)> done) {
  Availability& state = State();
  if (state.known) {
    done(*state.known);
    return;
  }
  state.waiting.push_back(std::move(done));
  // The first caller in the queue starts the probe and later ones wait for the same answer.
  // Without a session bus StartProbe settles right away, so done may run before this returns.
  if (state.waiting.size() == 1) StartProbe(state.generation);
}

void ForgetAvailability() {
  Availability& state = State();
  ++state.generation;
  state.known.reset();
  // Callers still waiting are answered false, since the probe they wait for is now ignored. The
  // queue is moved out first, so a callback that asks again starts a probe of the new generation.
  auto waiting = std::move(state.waiting);
  state.waiting.clear();
  for (auto& done : waiting) done(false);
}

void Lookup(Schema schema, const Attributes& attributes, std::function<void(std::optional<std::string>)> done) {
  WhenAvailable([schema, attributes, done = std::move(done)](bool available) mutable {
    if (!available) {
      done(std::nullopt);
      return;
    }
    using Call = Pending<std::optional<std::string>>;
    secret_password_lookupv(SchemaOf(schema), Table(attributes).get(), nullptr, &Call::Ready,
                            new Call{std::move(done), FinishLookup, "lookup"});
  });
}

void Store(Schema schema, const Attributes& attributes, const std::string& label, const std::string& secret,
           std::function<void(bool)> done) {
  // The label and the secret are copied into the lambda because the probe may outlast the caller's
  // strings.
  WhenAvailable([schema, attributes, label, secret, done = std::move(done)](bool available) mutable {
    if (!available) {
      done(false);
      return;
    }
    using Call = Pending<bool>;
    secret_password_storev(SchemaOf(schema), Table(attributes).get(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                           secret.c_str(), nullptr, &Call::Ready, new Call{std::move(done), FinishStore, "store"});
  });
}

void Search(Schema schema, const Attributes& attributes, std::function<void(std::vector<Attributes>)> done) {
  WhenAvailable([schema, attributes, done = std::move(done)](bool available) mutable {
    if (!available) {
      done({});
      return;
    }
    using Call = Pending<std::vector<Attributes>>;
    // SECRET_SEARCH_ALL asks for every match instead of just one; the flags that would unlock
    // items or load their passwords are not set.
    secret_password_searchv(SchemaOf(schema), Table(attributes).get(), SECRET_SEARCH_ALL, nullptr, &Call::Ready,
                            new Call{std::move(done), FinishSearch, "search"});
  });
}

// The answer is false also when nothing matched, so it does not by itself mean a failure.
void Clear(Schema schema, const Attributes& attributes, std::function<void(bool)> done) {
  WhenAvailable([schema, attributes, done = std::move(done)](bool available) mutable {
    if (!available) {
      done(false);
      return;
    }
    using Call = Pending<bool>;
    secret_password_clearv(SchemaOf(schema), Table(attributes).get(), nullptr, &Call::Ready,
                           new Call{std::move(done), FinishClear, "clear"});
  });
}

}  // namespace tarnwick::keyring
