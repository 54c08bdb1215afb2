/** The sentence to show for a failure. Commands reject with it as it stands. */
export const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** For `.catch` on comfort calls whose failure changes nothing for the user. */
export const ignoreFailure = () => undefined;
