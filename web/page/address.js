// The page's address carries the problem: each field's text, percent-encoded,
// in the fragment under the field's name (#c=…&d=…&…&eps=…; a name left out
// is an empty field). A calculation writes it as a new entry of the history,
// so Back and Forward go through the calculations, a reload shows the last
// one again, and the address shared is the problem.

// The order the names are written in: F's coefficients, G's, the limits, eps.
const ADDRESS_ORDER = ["c", "d", "e", "f", "p", "q", "r", "t", "a", "b", "eps"];

// `named` maps each field's name in the address to its element.
function problemAddress(named) {
  const names = ADDRESS_ORDER.filter((name) => named.has(name));

  return {
    // The fragment for the fields as they are now.
    fragment() {
      return "#" + names.map((name) => `${name}=${encodeURIComponent(named.get(name).value)}`).join("&");
    },
    // The fields' texts that `fragment` names, every field's ("" where it is
    // left out), or null where it names none of them.
    read(fragment) {
      const texts = new Map(names.map((name) => [name, ""]));
      let any = false;
      for (const part of fragment.replace(/^#/, "").split("&")) {
        const at = part.indexOf("=");
        const name = at < 0 ? part : part.slice(0, at);
        if (!texts.has(name)) continue;
        try {
          texts.set(name, decodeURIComponent(at < 0 ? "" : part.slice(at + 1)));
        } catch (error) {
          texts.set(name, part.slice(at + 1));  // not percent-encoded: as it stands
        }
        any = true;
      }
      return any ? texts : null;
    },
    // Puts `texts` (from `read`) into the fields.
    fill(texts) {
      for (const [name, text] of texts) named.get(name).value = text;
    },
    // A calculation's entry in the history: a new one unless the address
    // holds this problem already.
    record() {
      const fragment = this.fragment();
      if (location.hash !== fragment) history.pushState(null, "", fragment);
    },
  };
}
