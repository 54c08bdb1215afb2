export const Spinner = () => <span className="pv-spinner" aria-hidden />;
