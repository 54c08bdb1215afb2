// Gives the page `window.__PLIVET__`. The token stays in this closure, where no frame can read it.
(token) => {
  const native = window.webkit.messageHandlers.native;

  // A long answer is handed over apart from its reply, which names it, and may come before or after it.
  const handedOver = new Map();
  let waiting = 0;
  // Its slot goes once both have come: the one that comes second must find the promise that the first made.
  function slot(id) {
    if (!handedOver.has(id)) {
      let settle;
      const value = new Promise((resolve) => (settle = resolve));
      handedOver.set(id, { value, settle, arrived: false, claimed: false });
    }
    return handedOver.get(id);
  }
  function receive({ id, value }) {
    // One meant for the page before a reload is nobody's.
    if (waiting === 0) return;
    const handed = slot(id);
    handed.settle(value);
    handed.arrived = true;
    if (handed.claimed) handedOver.delete(id);
  }
  function read(reply) {
    if (!reply.startsWith('#')) return JSON.parse(reply);
    const id = reply.slice(1);
    const handed = slot(id);
    handed.claimed = true;
    if (handed.arrived) handedOver.delete(id);
    return handed.value;
  }

  // A short answer must not overtake a long one that is still on its way.
  let earlier = Promise.resolve();
  function inOrder(reply) {
    const answer = earlier.then(() => read(reply));
    earlier = Promise.allSettled([answer]).then(() => {});
    return answer;
  }

  async function invoke(command, args = {}) {
    ++waiting;
    try {
      return await inOrder(await native.postMessage(`${token}\n${command}\n${JSON.stringify(args)}`));
    } catch (error) {
      throw error.message;
    } finally {
      --waiting;
    }
  }

  function listen(event, handler) {
    const listener = ({ detail }) => handler(detail);
    addEventListener(`native:${event}`, listener);
    return () => removeEventListener(`native:${event}`, listener);
  }

  Object.defineProperty(window, '__PLIVET__', { value: Object.freeze({ invoke, listen }) });
  Object.defineProperty(window, '__plivetAnswer', { value: receive });

  // A link of the page itself that would open a new window goes to the default program.
  addEventListener('click', (click) => {
    if (click.defaultPrevented || click.button !== 0 || click.metaKey || click.altKey) return;
    const link = click.composedPath().find((node) => node instanceof HTMLAnchorElement);
    if (!link || !(link.target === '_blank' || click.ctrlKey || click.shiftKey)) return;
    if (!['http:', 'https:', 'mailto:', 'tel:'].includes(link.protocol)) return;
    click.preventDefault();
    invoke('shell:open_url', { url: link.href });
  });
}
