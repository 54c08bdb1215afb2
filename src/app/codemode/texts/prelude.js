(() => {
  const raw = globalThis.__plivetCall;
  const log = globalThis.__plivetLog;
  delete globalThis.__plivetCall;
  delete globalThis.__plivetLog;

  const call = (name, args) => {
    const { ok, text } = JSON.parse(raw(String(name), JSON.stringify(args ?? {})));
    if (!ok) throw new Error(text);
    if (text[0] !== '{' && text[0] !== '[') return text;
    try {
      return JSON.parse(text);
    } catch {
      return text;
    }
  };

  const show = (value) => (typeof value === 'string' ? value : JSON.stringify(value, null, 2));
  const write = (...parts) => log(parts.map(show).join(' '));
  globalThis.console = { log: write, info: write, warn: write, error: write, debug: write };

  const toolName = (method) => 'plivet_' + method.replace(/[A-Z]/g, (capital) => '_' + capital.toLowerCase());
  globalThis.plivet = new Proxy(Object.freeze({ call }), {
    get(target, key) {
      if (key in target) return target[key];
      // With a `then`, `await` would take the object for a promise.
      if (typeof key !== 'string' || key === 'then') return undefined;
      return (args) => call(toolName(key), args);
    },
  });
})();
